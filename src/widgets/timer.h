#pragma once

#include <QObject>
#include <QTimer>

namespace kuvo {

// A periodic millisecond timer. Every change of the enabled flag or the period restarts the
// count from that moment; setting an unchanged value does nothing; a period of 0 runs nothing.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject *parent);

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int interval() const { return interval_; }
    // Throws a range error for a negative period.
    void setInterval(int milliseconds);
    bool isRunning() const { return timer_.isActive(); }

signals:
    void timeout();

private:
    void restart();

    QTimer timer_;
    bool enabled_ = false;
    int interval_ = 1000;
};

} // namespace kuvo
