#include "terminationsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace kuvo {

namespace {

constexpr int Caught[] = {SIGTERM, SIGHUP, SIGINT};

// What a signal handler can reach: the socket pair (reading end first), and the process that
// set it up. Both are set once, before the handler is installed.
int channel[2] = {-1, -1};
pid_t catcher = 0;

void onSignal(int signal)
{
    // A child forked to do one thing (the in-place writer) does it to its end; the signal was
    // not meant for this program.
    if (getpid() != catcher)
        return;
    const int saved = errno;
    const auto number = static_cast<unsigned char>(signal);
    // A full socket already holds signals enough to end the program.
    [[maybe_unused]] const ssize_t written = ::write(channel[1], &number, 1);
    errno = saved;
}

void onBrokenPipe(int) {}

} // namespace

void catchTerminationSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : Caught)
        sigaddset(&set, signal);
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, channel) == 0) {
        catcher = getpid();
        struct sigaction action {};
        action.sa_handler = onSignal;
        action.sa_mask = set;
        action.sa_flags = SA_RESTART;
        for (const int signal : Caught)
            sigaction(signal, &action, nullptr);
    }
    // A write to a connection the X server has closed would otherwise end the program at once,
    // with nothing saved; failing with EPIPE instead, it lets the toolkit see the connection
    // broken and end the program the way that saves. Caught rather than ignored, so that a
    // program started later begins with the default action.
    struct sigaction quiet {};
    quiet.sa_handler = onBrokenPipe;
    quiet.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &quiet, nullptr);
    // Also where they could not be caught: a mask inherited from the program's parent would
    // hold them back from it and from everything it starts.
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (channel[0] < 0)
        return;
    notifier_ = new QSocketNotifier(channel[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::read);
}

void TerminationSignals::read()
{
    unsigned char number = 0;
    while (::read(channel[0], &number, 1) == 1)
        emit received(number);
}

} // namespace kuvo
