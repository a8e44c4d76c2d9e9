#include "flashtiming.h"

#include <QTest>

using namespace std::chrono_literals;
using Clock = FlashTiming::Clock;

// Milliseconds, with fractions, as a duration of the clock.
static Clock::duration ms(double value)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(value));
}

static double msOf(Clock::duration value)
{
    return std::chrono::duration<double, std::milli>(value).count();
}

// The period measured, to a hundredth of a millisecond; none at all for a negative one.
static void comparePeriod(const FlashTiming &timing, double period)
{
    const auto got = timing.period();
    if (period < 0) {
        QVERIFY(!got);
        return;
    }
    QVERIFY(got);
    QVERIFY2(qAbs(msOf(*got) - period) < 0.01, qPrintable(QString::number(msOf(*got))));
}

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

    // The whole frames nearest to the Duration, one at least, and none for no time at all.
    void frames_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<double>("period");
        QTest::addColumn<int>("frames");
        QTest::newRow("40 ms at 60 Hz") << 40 << 16.667 << 2;
        QTest::newRow("just over two and a half frames") << 42 << 16.667 << 3;
        QTest::newRow("100 ms at 60 Hz") << 100 << 16.667 << 6;
        QTest::newRow("200 ms at 60 Hz") << 200 << 16.667 << 12;
        QTest::newRow("40 ms at 144 Hz") << 40 << 6.944 << 6;
        QTest::newRow("shorter than half a frame") << 5 << 16.667 << 1;
        QTest::newRow("no time at all") << 0 << 16.667 << 0;
    }

    void frames()
    {
        QFETCH(int, duration);
        QFETCH(double, period);
        QFETCH(int, frames);
        QCOMPARE(FlashTiming::frames(std::chrono::milliseconds(duration), ms(period)), frames);
    }

    // Half a frame before the frame after the last, and earlier by what the screen takes at
    // least to show a change, at 16 ms a frame.
    void frameEnd_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<double>("latency");
        QTest::addColumn<double>("end");
        QTest::newRow("shown with the next frame") << 2 << 0.0 << 24.0;
        QTest::newRow("one frame") << 1 << 0.0 << 8.0;
        QTest::newRow("a quick compositor") << 2 << 2.0 << 22.0;
        // marco on Xvfb: a change asked for less than half a frame before a frame misses it.
        QTest::newRow("over half a frame to show a change") << 2 << 9.0 << 15.0;
        QTest::newRow("over a frame to show a change") << 3 << 20.0 << 20.0;
        QTest::newRow("later than the flash is long") << 1 << 40.0 << 0.0;
    }

    void frameEnd()
    {
        QFETCH(int, frames);
        QFETCH(double, latency);
        QFETCH(double, end);
        const Clock::time_point onset = Clock::now();
        const double got = msOf(FlashTiming::frameEnd(onset, frames, ms(16.0), ms(latency)) - onset);
        QVERIFY2(qAbs(got - end) < 0.01, qPrintable(QString::number(got)));
    }

    // When a change is asked for at a point of the frame (ms after the frame reported, which
    // came at 100), at 16 ms a frame: the first such time after `after`.
    void atPhase_data()
    {
        QTest::addColumn<double>("period");
        QTest::addColumn<double>("phase");
        QTest::addColumn<double>("after");
        QTest::addColumn<double>("at");
        QTest::newRow("later in this frame") << 16.0 << 5.0 << 102.0 << 105.0;
        QTest::newRow("just past it: the next frame's") << 16.0 << 5.0 << 105.5 << 121.0;
        QTest::newRow("right on it: the next frame's") << 16.0 << 5.0 << 105.0 << 121.0;
        QTest::newRow("frames after the one reported") << 16.0 << 0.0 << 150.0 << 164.0;
        QTest::newRow("before the frame reported") << 16.0 << 4.0 << 50.0 << 56.0;
        QTest::newRow("a phase of over a frame") << 16.0 << 20.0 << 102.0 << 104.0;
        QTest::newRow("no period: at once") << 0.0 << 5.0 << 102.0 << 102.0;
    }

    void atPhase()
    {
        QFETCH(double, period);
        QFETCH(double, phase);
        QFETCH(double, after);
        QFETCH(double, at);
        const Clock::time_point zero = Clock::now();
        const double got =
            msOf(FlashTiming::atPhase(zero + ms(100.0), ms(period), ms(phase), zero + ms(after)) - zero);
        QVERIFY2(qAbs(got - at) < 0.01, qPrintable(QString::number(got)));
    }

    // Where the screen changed at these points of 16 ms frames (ms after a frame, one change a
    // frame), the point of the frame clock at which a change seen this long after the last frame
    // was made (ms after that frame); none where the changes did not follow the frames.
    void changeOnFrames_data()
    {
        QTest::addColumn<QList<double>>("phases");
        QTest::addColumn<double>("seen");
        QTest::addColumn<double>("made");
        const QList<double> onFrames{10.5, 10.0, 11.0, 10.2, 10.8, 10.1, 11.5};
        QTest::newRow("seen at once") << onFrames << 10.3 << 10.0;
        QTest::newRow("seen late") << onFrames << 15.0 << 10.0;
        QTest::newRow("seen a little early") << onFrames << 9.0 << 10.0;
        QTest::newRow("seen over a millisecond early") << onFrames << 7.5 << 10.0;
        QTest::newRow("seen too early: the frame before's, late") << onFrames << 5.5 << -6.0;
        QTest::newRow("past the next frame's point") << onFrames << 28.0 << 26.0;
        QTest::newRow("not on the frames")
            << QList<double>{1.0, 9.0, 4.0, 13.0, 6.0, 15.5, 11.0} << 10.3 << -1000.0;
    }

    void changeOnFrames()
    {
        QFETCH(QList<double>, phases);
        QFETCH(double, seen);
        QFETCH(double, made);
        FlashTiming timing;
        const Clock::time_point zero = Clock::now();
        double frame = 0;
        for (int i = 0; i < phases.size(); ++i) {
            frame = 100.0 + 16.0 * i;
            timing.recordFrame(uint64_t(i + 1), zero + ms(frame));
            timing.recordChange(zero + ms(frame + phases[i]));
        }
        const auto got = timing.changeOnFrames(zero + ms(frame + seen));
        if (made < -999) {
            QVERIFY(!got);
            return;
        }
        QVERIFY(got);
        QVERIFY2(qAbs(msOf(*got - zero) - frame - made) < 0.01,
                 qPrintable(QString::number(msOf(*got - zero) - frame)));
    }

    // How long the changes of the window took to reach the screen (ms), at 16 ms a frame: each
    // took between the latency and a frame more, so it is the middle of what they leave.
    void latency_data()
    {
        QTest::addColumn<QList<double>>("latencies");
        QTest::addColumn<double>("latency");
        QTest::newRow("none yet") << QList<double>{} << -1.0;
        QTest::newRow("one change") << QList<double>{20.0} << 12.0;
        QTest::newRow("spread over a frame") << QList<double>{9.0, 13.0, 15.0, 18.0, 12.0, 11.0, 24.0} << 8.5;
        QTest::newRow("all alike") << QList<double>{18.0, 18.0, 18.0} << 10.0;
        // A change a busy compositor showed a frame late says nothing of the latency.
        QTest::newRow("one a frame late") << QList<double>{10.0, 12.0, 36.0, 14.0, 18.0, 19.0, 17.0} << 6.5;
        QTest::newRow("a latency that changed")
            << QList<double>{40.0, 40.0, 40.0, 3.0, 5.0, 4.0, 9.0, 12.0, 18.0, 15.0} << 2.5;
        // A second of flashes at one point of the frame: the change that bounded it is kept.
        QTest::newRow("one change at another point")
            << QList<double>{20.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0} << 7.0;
        QTest::newRow("only the last fifteen")
            << QList<double>{20.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0,
                             10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0}
            << 2.0;
        QTest::newRow("quicker than a frame") << QList<double>{1.0, 3.0, 9.0, 16.0, 5.0} << 0.5;
    }

    void latency()
    {
        QFETCH(QList<double>, latencies);
        QFETCH(double, latency);
        FlashTiming timing;
        for (const double value : latencies)
            timing.recordLatency(ms(value));
        const auto got = timing.latency(ms(16.0));
        if (latency < 0) {
            QVERIFY(!got);
            return;
        }
        QVERIFY(got);
        QVERIFY2(qAbs(msOf(*got) - latency) < 0.01, qPrintable(QString::number(msOf(*got))));
    }

    // The period over the frames reported: spans of a second and more weigh by their frames, so
    // that a timer's lateness on one frame hardly counts. A count of -1 is a pause in the
    // reports (the window taken down), over which nothing is measured.
    void period_data()
    {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<double>("period");
        QTest::newRow("none") << QList<int>{} << QList<double>{} << -1.0;
        QTest::newRow("one frame") << QList<int>{7} << QList<double>{100} << -1.0;
        QTest::newRow("next frame") << QList<int>{7, 8} << QList<double>{100, 116.7} << 16.7;
        QTest::newRow("one frame late, over seconds")
            << QList<int>{0, 1, 60, 61, 120} << QList<double>{0, 17.9, 1000, 1016.7, 2000} << 16.667;
        QTest::newRow("a count that went back starts anew")
            << QList<int>{500, 501, 3, 4} << QList<double>{0, 20, 40, 46.9} << 6.9;
        // XWayland counts on by a timer of its own while the window is down, or not at all.
        QTest::newRow("a pause while the window was down")
            << QList<int>{100, 101, 102, 103, -1, 105, 106, 107, 108}
            << QList<double>{0, 16.3, 32.6, 48.9, 0, 1000, 1016.3, 1032.6, 1048.9} << 16.3;
    }

    void period()
    {
        QFETCH(QList<int>, counts);
        QFETCH(QList<double>, times);
        QFETCH(double, period);
        FlashTiming timing;
        const Clock::time_point start = Clock::now();
        for (qsizetype i = 0; i < counts.size(); ++i) {
            if (counts[i] < 0)
                timing.pauseFrames();
            else
                timing.recordFrame(uint64_t(counts[i]), start + ms(times[i]));
        }
        comparePeriod(timing, period);
    }

    // The period over frames whose times alone are known (a compositor's copies of them),
    // in milliseconds from the first, and the count given to the last, the first counted 1: a
    // frame no copy was made of is counted by the period, and a pause between flashes is not
    // measured over.
    void periodFromTimes_data()
    {
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<double>("period");
        QTest::addColumn<int>("last");
        QTest::newRow("one frame") << QList<double>{0} << -1.0 << 1;
        QTest::newRow("frame after frame") << QList<double>{0, 16.3, 32.6, 48.9, 65.2} << 16.3 << 5;
        QTest::newRow("a frame not copied") << QList<double>{0, 16.3, 32.6, 65.2, 81.5} << 16.3 << 6;
        QTest::newRow("uneven frames at 144 Hz") << QList<double>{0, 6.1, 14.2, 19.9, 27.5, 33.0} << 6.6 << 6;
        // A compositor kept waiting paints one frame late, which rounds to two.
        QTest::newRow("a frame half a period late")
            << QList<double>{0, 16.5, 33.0, 58.0, 74.5, 91.0} << 18.2 << 6;
        // The period from there on, once a step shows it: the frame missed stays uncounted.
        QTest::newRow("the first frame after the first not copied")
            << QList<double>{0, 35.0, 51.5, 68.0, 84.5} << 16.5 << 5;
        QTest::newRow("a pause between flashes")
            << QList<double>{0,       16.3,    32.6,    48.9,    65.2,    81.5,
                             1089.65, 1105.95, 1122.25, 1138.55, 1154.85, 1171.15}
            << 16.3 << 73;
    }

    void periodFromTimes()
    {
        QFETCH(QList<double>, times);
        QFETCH(double, period);
        QFETCH(int, last);
        FlashTiming timing;
        const Clock::time_point start = Clock::now();
        uint64_t count = 0;
        for (const double time : times)
            count = timing.recordFrameAt(start + ms(time));
        QCOMPARE(count, uint64_t(last));
        comparePeriod(timing, period);
    }

    // Reports of frames, their counts and times (microseconds from the clock's zero, as the
    // X Present extension gives them): a timer counts the time over its period, a screen's
    // counter the frames since it started.
    void framesFromTimer_data()
    {
        QTest::addColumn<QList<qulonglong>>("counts");
        QTest::addColumn<QList<qlonglong>>("times");
        QTest::addColumn<bool>("timer");
        // As reported, frame after frame asked for.
        QTest::newRow("Xvfb") << QList<qulonglong>{1549674, 1549675, 1549676, 1549677, 1549678, 1549679}
                              << QList<qlonglong>{25826866845, 25826883072, 25826900243,
                                                  25826916440, 25826933634, 25826949837}
                              << true;
        QTest::newRow("XWayland without a renderer, under mutter")
            << QList<qulonglong>{1551734, 1551735, 1551736, 1551737, 1551767, 1551768}
            << QList<qlonglong>{25861198994, 25861215217, 25861231398, 25861248567, 25861748745, 25861764938}
            << true;
        QTest::newRow("too few frames to tell")
            << QList<qulonglong>{1549674, 1549675, 1549676}
            << QList<qlonglong>{25826866845, 25826883072, 25826900243} << false;
        // XWayland that takes the compositor's frames counts them from the window's start.
        QTest::newRow("frames counted from the window's start")
            << QList<qulonglong>{1201, 1202, 1203, 1204, 1205}
            << QList<qlonglong>{25826866845, 25826883512, 25826900179, 25826916846, 25826933513} << false;
        // Over its first frames it fits a timer whose period is a little off; over seconds
        // no period fits all of them.
        QTest::newRow("a screen's counter started a minute after the clock's zero")
            << QList<qulonglong>{1545999, 1546000, 1546001, 1546002, 1546600}
            << QList<qlonglong>{25826866845, 25826883512, 25826900179, 25826916846, 25836883512} << false;
        QTest::newRow("one frame off the timer")
            << QList<qulonglong>{1549674, 1549675, 1549676, 1549677, 1549678}
            << QList<qlonglong>{25826866845, 25826883072, 25826900243, 25826916440, 25826950634} << false;
        QTest::newRow("a timer, then a count that went back")
            << QList<qulonglong>{1549674, 1549675, 1549676, 1549677, 12, 13, 14, 15}
            << QList<qlonglong>{25826866845, 25826883072, 25826900243, 25826916440,
                                25826933512, 25826950179, 25826966846, 25826983513}
            << false;
    }

    void framesFromTimer()
    {
        QFETCH(QList<qulonglong>, counts);
        QFETCH(QList<qlonglong>, times);
        QFETCH(bool, timer);
        FlashTiming timing;
        for (qsizetype i = 0; i < counts.size(); ++i)
            timing.recordFrame(counts[i], Clock::time_point(std::chrono::microseconds(times[i])));
        QCOMPARE(timing.framesFromTimer(), timer);
    }

    // Milliseconds from the maps to the reports of the frames that showed the picture, of
    // earlier flashes and of this one, at 16 ms a frame: a report whole frames past the
    // quickest is late by them.
    void presentedOnset_data()
    {
        QTest::addColumn<QList<double>>("before");
        QTest::addColumn<double>("reported");
        QTest::addColumn<double>("onset");
        QTest::newRow("first") << QList<double>{} << 37.0 << 37.0;
        QTest::newRow("within a frame of the quickest") << QList<double>{12.0, 20.0, 14.0} << 27.0 << 27.0;
        QTest::newRow("quicker than before") << QList<double>{20.0, 22.0} << 12.0 << 12.0;
        QTest::newRow("a frame late") << QList<double>{12.0, 20.0, 14.0} << 30.0 << 14.0;
        QTest::newRow("two frames late") << QList<double>{12.0, 20.0, 14.0} << 45.0 << 13.0;
    }

    void presentedOnset()
    {
        QFETCH(QList<double>, before);
        QFETCH(double, reported);
        QFETCH(double, onset);
        FlashTiming timing;
        Clock::time_point mapped = Clock::now();
        for (const double latency : before) {
            timing.presentedOnset(mapped, mapped + ms(latency), ms(16.0));
            mapped += std::chrono::seconds(1);
        }
        const double got = msOf(timing.presentedOnset(mapped, mapped + ms(reported), ms(16.0)) - mapped);
        QVERIFY2(qAbs(got - onset) < 0.01, qPrintable(QString::number(got)));
    }

    // Milliseconds from the first paint of a new window that a compositor reported to the next
    // (negative: none came), at 16.667 ms a frame: where the next came well within a frame,
    // the first had no picture yet.
    void drawnOnset_data()
    {
        QTest::addColumn<double>("next");
        QTest::addColumn<double>("onset");
        QTest::newRow("a frame later: the first showed it") << 16.7 << 0.0;
        QTest::newRow("late by a few ms: the first showed it") << 20.0 << 0.0;
        QTest::newRow("within the frame: the next showed it") << 7.1 << 7.1;
        QTest::newRow("in the same paint") << 0.35 << 0.35;
        QTest::newRow("the first map, three quarters of a frame") << 12.6 << 12.6;
        QTest::newRow("the first map on a busy machine") << 15.13 << 15.13;
        QTest::newRow("fifteen sixteenths of a frame") << 15.7 << 0.0;
        QTest::newRow("a frame, a little early") << 16.0 << 0.0;
        QTest::newRow("no next") << -1.0 << 0.0;
    }

    void drawnOnset()
    {
        QFETCH(double, next);
        QFETCH(double, onset);
        const Clock::time_point first = Clock::now();
        const auto got = FlashTiming::drawnOnset(
            first, next < 0 ? std::nullopt : std::optional(first + ms(next)), ms(16.667));
        QVERIFY2(qAbs(msOf(got - first) - onset) < 0.01, qPrintable(QString::number(msOf(got - first))));
    }

    // Where in their frames the screen's changes fell, in milliseconds from the frame before.
    void changesOnFrames_data()
    {
        QTest::addColumn<QList<double>>("phases");
        QTest::addColumn<bool>("onFrames");
        QTest::newRow("all at one point") << QList<double>{1.0, 1.2, 0.7, 1.4, 1.1, 0.9} << true;
        QTest::newRow("round the frame's start") << QList<double>{16.4, 0.3, 16.6, 0.5, 0.1, 16.2} << true;
        QTest::newRow("one late among seven") << QList<double>{1.0, 1.2, 11.8, 1.4, 1.1, 0.9, 1.0} << true;
        QTest::newRow("too few yet") << QList<double>{1.0, 1.2, 0.7, 1.4, 1.1} << false;
        QTest::newRow("anywhere in the frame") << QList<double>{1.0, 7.5, 12.1, 3.3, 15.0, 9.4, 5.2} << false;
        QTest::newRow("two points") << QList<double>{1.0, 9.0, 1.1, 9.2, 1.3, 9.1, 1.0} << false;
        // Once followed, late changes on a busy machine do not undo it before most stray.
        QTest::newRow("three late, once followed")
            << QList<double>{1.0, 1.2, 0.7, 1.4, 1.1, 0.9, 1.0, 6.0, 11.0, 14.0} << true;
        QTest::newRow("most strayed")
            << QList<double>{1.0, 1.2, 0.7, 1.4, 1.1, 0.9, 6.0, 11.0, 14.0, 4.0} << false;
        QTest::newRow("three late, never followed")
            << QList<double>{1.0, 1.2, 0.7, 1.4, 6.0, 11.0, 14.0} << false;
    }

    void changesOnFrames()
    {
        QFETCH(QList<double>, phases);
        QFETCH(bool, onFrames);
        FlashTiming timing;
        // Frames of 16.667 ms, two a flash, and the screen changing after one of them.
        Clock::time_point frame = Clock::now();
        uint64_t count = 0;
        timing.recordFrame(count, frame);
        for (const double phase : phases) {
            frame += ms(16.667) * 60;
            count += 60;
            timing.recordFrame(count, frame);
            timing.recordChange(frame + ms(phase));
        }
        QCOMPARE(timing.changesOnFrames(), onFrames);
    }
};

QTEST_MAIN(TestFlashTiming)
#include "tst_flashtiming.moc"
