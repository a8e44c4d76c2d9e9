#pragma once

#include <QObject>

class QSocketNotifier;

namespace kuvo {

// Blocks SIGTERM, SIGHUP and SIGINT in the calling thread and every thread started after it:
// call it first thing in main, before Qt starts threads that could otherwise take them.
void blockTerminationSignals();

// Delivers the blocked termination signals as a Qt signal on the GUI thread, read from a
// signalfd: no code of ours runs in signal context.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent);
    ~TerminationSignals() override;

signals:
    void received(int signal);

private:
    void read();

    int fd_ = -1;
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace kuvo
