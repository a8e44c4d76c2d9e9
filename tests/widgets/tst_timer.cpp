/*
 * Checks when a kuvo::Timer runs and when its count starts over. Each test builds its own timer,
 * so no state passes between them. The last two tests spin the event loop through QSignalSpy::wait
 * and measure real time, so a heavily loaded machine can upset their margins.
 */
#include "error.h"
#include "timer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

class TestTimer : public QObject {
    Q_OBJECT
private slots:
    void disabledTimerNeverFires()
    {
        kuvo::Timer timer(nullptr);
        QVERIFY(!timer.enabled());
        timer.setInterval(10);
        QVERIFY(!timer.isRunning());
    }

    void periodZeroRunsNothing()
    {
        kuvo::Timer timer(nullptr);
        timer.setInterval(0);
        timer.setEnabled(true);
        QVERIFY(timer.enabled());
        QVERIFY(!timer.isRunning());
        // The timer is still enabled, so a nonzero interval alone must start it.
        timer.setInterval(5);
        QVERIFY(timer.isRunning());
    }

    void negativePeriodIsARangeError()
    {
        kuvo::Timer timer(nullptr);
        QVERIFY_THROWS_EXCEPTION(kuvo::Error, timer.setInterval(-1));
        // The throw must leave the interval untouched, here at the 1000 a new timer starts with.
        QCOMPARE(timer.interval(), 1000);
    }

    // Re-enabling counts the full period from that moment, which the flash cycle relies on.
    void everyChangeRestartsTheCount()
    {
        kuvo::Timer timer(nullptr);
        QSignalSpy ticks(&timer, &kuvo::Timer::timeout);
        timer.setInterval(200);
        timer.setEnabled(true);
        QVERIFY(!ticks.wait(120));
        QElapsedTimer restarted;
        restarted.start();
        // About 120 of the 200 ms are used up here, so a count that carried on would tick some 80
        // ms later, well under the 195 bound.
        timer.setEnabled(false);
        timer.setEnabled(true);
        QVERIFY(ticks.wait(1000));
        QVERIFY2(restarted.elapsed() >= 195, qPrintable(QString::number(restarted.elapsed())));
    }

    void unchangedValueKeepsTheCount()
    {
        kuvo::Timer timer(nullptr);
        QSignalSpy ticks(&timer, &kuvo::Timer::timeout);
        timer.setInterval(300);
        timer.setEnabled(true);
        QElapsedTimer started;
        started.start();
        QVERIFY(!ticks.wait(150));
        timer.setInterval(300);
        timer.setEnabled(true);
        QVERIFY(ticks.wait(1000));
        // A restarted count would have fired 450 ms or more after the start.
        QVERIFY2(started.elapsed() < 450, qPrintable(QString::number(started.elapsed())));
    }
};

QTEST_MAIN(TestTimer)
#include "tst_timer.moc"
