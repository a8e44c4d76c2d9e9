#include "windowsystem.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <thread>

using namespace std::chrono_literals;

class TestWindowSystem : public QObject {
    Q_OBJECT
private slots:
    // The deadline ends the wait although no event comes and timers are held back.
    void waitsUntilTheDeadline()
    {
        QElapsedTimer waited;
        waited.start();
        QVERIFY(!kuvo::serveWindowSystemUntil(QDeadlineTimer(120ms, Qt::PreciseTimer), [] { return false; }));
        QVERIFY2(waited.elapsed() >= 120 && waited.elapsed() < 170,
                 qPrintable(QString::number(waited.elapsed())));
    }

    void endsAsSoonAsDoneWithRechecks()
    {
        QElapsedTimer waited;
        waited.start();
        QVERIFY(kuvo::serveWindowSystemUntil(
            QDeadlineTimer(2s), [&] { return waited.elapsed() >= 30; }, 1ms));
        QVERIFY2(waited.elapsed() < 60, qPrintable(QString::number(waited.elapsed())));
    }

    // Where the caller sleeps the last stretch itself (until something it waits for comes, or
    // the time it is given), `done` is looked at each time it wakes, and it is never asked to
    // sleep past the deadline: the deadline still ends the wait.
    void lastStretchSleptByTheCaller_data()
    {
        QTest::addColumn<bool>("wokenEarly");
        QTest::newRow("woken by what it waits for") << true;
        QTest::newRow("sleeping until told") << false;
    }
    void lastStretchSleptByTheCaller()
    {
        QFETCH(bool, wokenEarly);
        const auto deadline = std::chrono::steady_clock::now() + 60ms;
        int sleeps = 0;
        bool pastDeadline = false;
        const bool met = kuvo::serveWindowSystemUntil(
            QDeadlineTimer(deadline, Qt::PreciseTimer), [&] { return wokenEarly && sleeps == 3; }, 0us,
            [&](std::chrono::steady_clock::time_point until) {
                ++sleeps;
                pastDeadline = pastDeadline || until > deadline;
                if (!wokenEarly)
                    std::this_thread::sleep_until(until);
            });
        QVERIFY(!pastDeadline);
        QCOMPARE(met, wokenEarly);
        if (wokenEarly) {
            QCOMPARE(sleeps, 3);
            QVERIFY(std::chrono::steady_clock::now() < deadline);
        } else {
            QVERIFY(sleeps >= 1);
            QVERIFY(std::chrono::steady_clock::now() >= deadline);
        }
    }

    // The threads of the process as seen during a wait are the same at every wait: no thread is
    // started for one, as one was once for every flash.
    void noThreadPerWait()
    {
        const auto threadsDuringAWait = [] {
            QSet<QString> seen;
            kuvo::serveWindowSystemUntil(
                QDeadlineTimer(20ms, Qt::PreciseTimer),
                [&] {
                    const QDir tasks(QStringLiteral("/proc/self/task"));
                    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                        seen.insert(task);
                    return false;
                },
                5ms);
            return seen;
        };
        const QSet<QString> first = threadsDuringAWait();
        QVERIFY(!first.isEmpty());
        QCOMPARE(threadsDuringAWait(), first);
    }

    // A short wait, as a flash's, is slept through: the event loop is not woken at all, and
    // what comes meanwhile is handled after it.
    void shortWaitWakesNoEventLoop()
    {
        int wakes = 0;
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, this,
                [&] { ++wakes; });
        bool posted = false;
        QMetaObject::invokeMethod(
            this, [&] { posted = true; }, Qt::QueuedConnection);
        QElapsedTimer waited;
        waited.start();
        QVERIFY(!kuvo::serveWindowSystemUntil(QDeadlineTimer(40ms, Qt::PreciseTimer), [] { return false; }));
        QVERIFY2(waited.elapsed() >= 40, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(wakes, 0);
        QVERIFY(!posted);
        QTRY_VERIFY(posted);
        disconnect(QAbstractEventDispatcher::instance(), nullptr, this, nullptr);
    }

    // A timer of the program that falls due meanwhile fires afterwards, not during the wait.
    void timersWaitTillAfter()
    {
        int ticks = 0;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start(5);
        kuvo::serveWindowSystemUntil(QDeadlineTimer(100ms), [] { return false; });
        QCOMPARE(ticks, 0);
        QTRY_VERIFY_WITH_TIMEOUT(ticks > 0, 1000);
    }
};

QTEST_MAIN(TestWindowSystem)
#include "tst_windowsystem.moc"
