#pragma once

#include <QObject>

class QSocketNotifier;

namespace kuvo {

// Catches SIGTERM, SIGHUP and SIGINT from here on, in every thread, and unblocks them: every
// program started later (the session bus that libdbus may start) gets them as usual. Call it
// first thing in main; a signal that comes before TerminationSignals exists waits for it.
// Where catching cannot be set up, the signals keep their default action, ending the program.
// SIGPIPE is caught too, and does nothing: a write to a closed socket or pipe fails instead.
void catchTerminationSignals();

// Delivers the caught termination signals as a Qt signal on the GUI thread: all the handler
// does is write the signal's number to a socket that this reads between events.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent);

signals:
    void received(int signal);

private:
    void read();

    QSocketNotifier *notifier_ = nullptr;
};

} // namespace kuvo
