#include "flashtiming.h"

#include <QTest>

using namespace std::chrono_literals;
using Clock = FlashTiming::Clock;

class TestFlashTiming : public QObject {
    Q_OBJECT
private slots:
    // Milliseconds after the map: when the picture was seen (or never, -1), the end lags
    // recorded before, and when the flash must end.
    void end_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("confirmed");
        QTest::addColumn<QList<int>>("lags");
        QTest::addColumn<int>("end");
        // Never seen (rootless XWayland, or a compositor that never painted it): the screen
        // shows and hides it at its next frame alike, so the map counts, and a flash that never
        // showed ends on time.
        QTest::newRow("never seen") << 40 << -1 << QList<int>{} << 40;
        QTest::newRow("never seen, lags known") << 200 << -1 << QList<int>{9, 9, 9} << 200;
        // The first flash guesses the lag from the start, up to half a frame.
        QTest::newRow("first, quick compositor") << 40 << 3 << QList<int>{} << 40;
        QTest::newRow("first, slow start") << 40 << 55 << QList<int>{} << 55 + 40 - 8;
        QTest::newRow("median of the last") << 40 << 10 << QList<int>{30, 5, 6, 4, 7} << 10 + 40 - 6;
        // Only the last seven count: the three 30s have dropped out.
        QTest::newRow("old lags forgotten")
            << 40 << 10 << QList<int>{30, 30, 30, 2, 2, 2, 2, 3, 3, 3} << 10 + 40 - 2;
        // A lag longer than the flash ends it at once, never before the picture was seen.
        QTest::newRow("lag longer than the flash") << 5 << 10 << QList<int>{20} << 10;
    }

    void end()
    {
        QFETCH(int, duration);
        QFETCH(int, confirmed);
        QFETCH(QList<int>, lags);
        QFETCH(int, end);
        FlashTiming timing;
        for (const int lag : lags)
            timing.recordEndLag(std::chrono::milliseconds(lag));
        const Clock::time_point mapped = Clock::now();
        std::optional<Clock::time_point> seen;
        if (confirmed >= 0)
            seen = mapped + std::chrono::milliseconds(confirmed);
        const auto got = timing.end(mapped, seen, std::chrono::milliseconds(duration)) - mapped;
        // The first guess is 8.3 ms, not a whole number.
        QVERIFY2(got >= std::chrono::milliseconds(end) - 500us
                     && got <= std::chrono::milliseconds(end) + 500us,
                 qPrintable(QString::number(std::chrono::duration<double, std::milli>(got).count())));
    }
};

QTEST_MAIN(TestFlashTiming)
#include "tst_flashtiming.moc"
