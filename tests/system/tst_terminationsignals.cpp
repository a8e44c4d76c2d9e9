#include "terminationsignals.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <semaphore.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

sigset_t terminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaddset(&set, signal);
    return set;
}

// Held back, as a parent may leave them for the program.
void blockTermination()
{
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// A field of /proc/PID/status that is a signal mask, as a number.
quint64 statusMask(const QByteArray &status, const QByteArray &field)
{
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().toULongLong(nullptr, 16);
    }
    return ~quint64(0);
}

quint64 bit(int signal)
{
    return quint64(1) << (signal - 1);
}

} // namespace

class TestTerminationSignals : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        blockTermination();
        kuvo::catchTerminationSignals();
    }

    // A program started later has none of them blocked or ignored, whatever this one inherited.
    void startedProgramsTakeThem_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGPIPE") << SIGPIPE;
    }
    void startedProgramsTakeThem()
    {
        QFETCH(int, signal);
        QProcess child;
        child.start(QStringLiteral("cat"), {QStringLiteral("/proc/self/status")});
        QVERIFY(child.waitForFinished());
        const QByteArray status = child.readAllStandardOutput();
        QCOMPARE(statusMask(status, "SigBlk") & bit(signal), quint64(0));
        QCOMPARE(statusMask(status, "SigIgn") & bit(signal), quint64(0));
    }

    // A write to a socket whose other end is gone, as to an X server that was killed, fails
    // with EPIPE instead of ending the program before it could save.
    void brokenPipeIsAnError()
    {
        int ends[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        close(ends[1]);
        errno = 0;
        QCOMPARE(write(ends[0], "x", 1), ssize_t(-1));
        QCOMPARE(errno, EPIPE);
        close(ends[0]);
    }

    // Whichever thread the signal lands on, it is delivered on this one.
    void deliveredFromAnyThread()
    {
        kuvo::TerminationSignals terminations(nullptr);
        QSignalSpy received(&terminations, &kuvo::TerminationSignals::received);
        sem_t started;
        sem_init(&started, 0, 0);
        std::thread worker([&] {
            // Held back until it waits for it: then the handler surely runs on this thread.
            const sigset_t hup = [] {
                sigset_t set;
                sigemptyset(&set);
                sigaddset(&set, SIGHUP);
                return set;
            }();
            sigset_t others;
            pthread_sigmask(SIG_BLOCK, &hup, &others);
            sigdelset(&others, SIGHUP);
            sem_post(&started);
            sigsuspend(&others);
        });
        sem_wait(&started);
        pthread_kill(worker.native_handle(), SIGHUP);
        worker.join();
        sem_destroy(&started);
        QVERIFY(received.wait(2000));
        QCOMPARE(received.first().first().toInt(), SIGHUP);
    }

    // Where nothing can be set up to catch them (no file descriptor left), they are left with
    // their default action, not blocked for ever. Tried in a child process, which reports by
    // its exit status.
    void leftToEndTheProgramWhenTheyCannotBeCaught()
    {
        const pid_t child = fork();
        if (child == 0) {
            for (const int signal : {SIGTERM, SIGHUP, SIGINT})
                std::signal(signal, SIG_DFL);
            blockTermination();
            const rlimit none{0, 0};
            if (setrlimit(RLIMIT_NOFILE, &none) != 0)
                _exit(10);
            kuvo::catchTerminationSignals();
            sigset_t mask;
            pthread_sigmask(SIG_SETMASK, nullptr, &mask);
            for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
                struct sigaction action {};
                sigaction(signal, nullptr, &action);
                if (sigismember(&mask, signal) || action.sa_handler != SIG_DFL)
                    _exit(signal);
            }
            _exit(0);
        }
        int status = -1;
        QCOMPARE(waitpid(child, &status, 0), child);
        QCOMPARE(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
