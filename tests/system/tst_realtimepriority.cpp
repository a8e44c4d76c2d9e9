#include "realtimepriority.h"

#include <QTest>

#include <cerrno>
#include <functional>
#include <thread>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What a thread's priority is: its policy (with SCHED_RESET_ON_FORK), its static priority and
// its nice value.
struct Priority {
    int policy = -1;
    int priority = -1;
    int nice = 0;
    bool operator==(const Priority &) const = default;
};

Priority current()
{
    Priority p;
    p.policy = sched_getscheduler(0);
    sched_param param{};
    sched_getparam(0, &param);
    p.priority = param.sched_priority;
    p.nice = getpriority(PRIO_PROCESS, 0);
    return p;
}

// Where a thread may take a real-time priority: privileged, or allowed one by the soft limit
// (raised to the hard one where that allows it).
bool realTimeAllowed()
{
    rlimit limit{};
    getrlimit(RLIMIT_RTPRIO, &limit);
    if (limit.rlim_cur < 1 && limit.rlim_max >= 1) {
        limit.rlim_cur = 1;
        setrlimit(RLIMIT_RTPRIO, &limit);
    }
    const sched_param lowest{sched_get_priority_min(SCHED_FIFO)};
    if (sched_setscheduler(0, SCHED_FIFO, &lowest) != 0)
        return false;
    const sched_param ordinary{0};
    sched_setscheduler(0, SCHED_OTHER, &ordinary);
    return true;
}

// The policy of a process forked now, as it sees it.
int childPolicy()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(sched_getscheduler(0));
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a thread set up by `setUp` has before, while the guard lives, and after; whether the
// guard held, and the policy of a child forked meanwhile. Run on a thread of its own, which
// takes whatever it is given into the grave.
struct Seen {
    bool setUp = false;
    Priority before, during, after;
    bool held = false;
    int childPolicy = -1;
};

Seen onThread(const std::function<bool()> &setUp)
{
    Seen seen;
    std::thread([&] {
        seen.setUp = setUp();
        if (!seen.setUp)
            return;
        seen.before = current();
        {
            const kuvo::RealTimePriority priority;
            seen.held = priority.held();
            seen.during = current();
            seen.childPolicy = childPolicy();
        }
        seen.after = current();
    }).join();
    return seen;
}

bool scheduled(int policy, int priority)
{
    const sched_param param{priority};
    return sched_setscheduler(0, policy, &param) == 0;
}

} // namespace

class TestRealTimePriority : public QObject {
    Q_OBJECT
private slots:
    void keepsAThreadsOwnPriority_data()
    {
        QTest::addColumn<std::function<bool()>>("setUp");
        QTest::newRow("batch") << std::function<bool()>([] { return scheduled(SCHED_BATCH, 0); });
        QTest::newRow("idle") << std::function<bool()>([] { return scheduled(SCHED_IDLE, 0); });
        QTest::newRow("nice 5") << std::function<bool()>([] { return setpriority(PRIO_PROCESS, 0, 5) == 0; });
        QTest::newRow("real-time already")
            << std::function<bool()>([] { return realTimeAllowed() && scheduled(SCHED_RR, 3); });
    }
    void keepsAThreadsOwnPriority()
    {
        QFETCH(std::function<bool()>, setUp);
        const Seen seen = onThread(setUp);
        if (!seen.setUp)
            QSKIP("the thread cannot be given that priority here");
        QVERIFY(!seen.held);
        QCOMPARE(seen.during, seen.before);
        QCOMPARE(seen.after, seen.before);
    }

    void raisesAnOrdinaryThreadAndGivesItBack()
    {
        if (!onThread(realTimeAllowed).setUp)
            QSKIP("no real-time priority allowed here (RLIMIT_RTPRIO 0, unprivileged)");
        const Seen seen = onThread([] { return true; });
        QVERIFY(seen.held);
        QCOMPARE(seen.during.policy, SCHED_FIFO | SCHED_RESET_ON_FORK);
        QCOMPARE(seen.during.priority, sched_get_priority_min(SCHED_FIFO));
        // The settings' writer is forked from this thread.
        QCOMPARE(seen.childPolicy, SCHED_OTHER);
        QCOMPARE(seen.after, seen.before);
        QCOMPARE(seen.after.policy, SCHED_OTHER);
    }

    void refusedLeavesTheThreadAsItWas()
    {
        // In a child that may have no real-time priority: no limit for one, and no privilege.
        const pid_t child = fork();
        if (child == 0) {
            const rlimit none{0, 0};
            if (setrlimit(RLIMIT_RTPRIO, &none) != 0 || (geteuid() == 0 && setuid(65534) != 0))
                _exit(2);
            const Priority before = current();
            const kuvo::RealTimePriority priority;
            _exit(!priority.held() && current() == before && before.policy == SCHED_OTHER ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == 2)
            QSKIP("the child cannot give up its privilege here");
        QCOMPARE(WEXITSTATUS(status), 0);
    }
};

QTEST_GUILESS_MAIN(TestRealTimePriority)
#include "tst_realtimepriority.moc"
