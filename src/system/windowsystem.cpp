#include "windowsystem.h"

#include "newestchild.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <cerrno>

#include <time.h>

namespace kuvo {

namespace {

using Clock = std::chrono::steady_clock;

// Serving the window system wakes this thread and Qt's X reader thread for every event, and a
// thread of our own for the deadline: more processor time than all the rest of a flash. The
// last stretch of every wait, and so the whole of a short one, is slept through instead, with
// `done` looked at every `recheck`: the events that come meanwhile stay queued, and the
// program's own loop handles them right after, in order. Nobody notices a tenth of a second
// without an answer (a window manager's ping waits seconds); a longer wait is served until
// then. Sleeping also ends a wait more closely than the dispatcher's wake-up does.
constexpr std::chrono::milliseconds Unserved(100);
// On a busy machine a sleeper now and then wakes late: the very end is polled for, which keeps
// the longest flashes close to the median (docs/bench-desktops.md, "Timing the end of a wait",
// measures the two side by side). With the sleeps' slack taken away (the flash's X connection
// does that for the thread it is made on, x11.cpp), 50 µs of it keep what 300 µs kept with the
// slack, for a sixth of the processor time.
constexpr std::chrono::microseconds Spin(50);

// Wakes the GUI thread's event dispatcher at the times it is armed for: with timers excluded
// nothing else would end its wait. One thread for the program's lifetime, made at the first
// wait and asleep without a timeout whenever it is not armed, so that waiting between flashes
// costs no wake-ups. A wake-up sent before the dispatcher blocks is kept, so none is lost.
class Waker : public QObject {
    Q_OBJECT
public:
    explicit Waker(QObject *parent) : QObject(parent), thread_([this] { run(); }) {}
    Waker(const Waker &) = delete;
    ~Waker() override
    {
        {
            const std::lock_guard lock(mutex_);
            quit_ = true;
        }
        changed_.notify_one();
        thread_.join();
    }

    // The waker of this application's GUI thread: made at the first wait, after the windows.
    static Waker *instance()
    {
        QCoreApplication *app = QCoreApplication::instance();
        auto *waker = newestChild<Waker>(*app);
        return waker ? waker : new Waker(app);
    }

    // From now on the dispatcher is woken every `recheck` (when given) and at `end`.
    void arm(Clock::time_point end, std::chrono::microseconds recheck)
    {
        {
            const std::lock_guard lock(mutex_);
            dispatcher_ = QAbstractEventDispatcher::instance();
            end_ = end;
            recheck_ = recheck;
            armed_ = true;
            ++generation_;
        }
        changed_.notify_one();
    }

    // Once this returns the dispatcher is not woken any more.
    void disarm()
    {
        const std::lock_guard lock(mutex_);
        armed_ = false;
    }

private:
    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return quit_ || armed_; });
            if (quit_)
                return;
            const auto next = recheck_.count() > 0 ? std::min(end_, Clock::now() + recheck_) : end_;
            const unsigned generation = generation_;
            // Disarmed or armed anew meanwhile: the times are looked at again.
            if (changed_.wait_until(lock, next,
                                    [&] { return quit_ || !armed_ || generation_ != generation; }))
                continue;
            dispatcher_->wakeUp();
            if (next >= end_)
                armed_ = false;
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    QAbstractEventDispatcher *dispatcher_ = nullptr;
    Clock::time_point end_;
    std::chrono::microseconds recheck_{0};
    bool armed_ = false;
    unsigned generation_ = 0;
    bool quit_ = false;
    std::thread thread_;
};

void sleepUntil(Clock::time_point end)
{
    // steady_clock is CLOCK_MONOTONIC on Linux.
    const auto since = end.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    const timespec at{time_t(seconds.count()),
                      long(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count())};
    // Only a signal is slept through; on any other error the caller's loop, bounded by its
    // deadline, takes over.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

} // namespace

bool serveWindowSystemUntil(QDeadlineTimer deadline, const std::function<bool()> &done,
                            std::chrono::microseconds recheck,
                            const std::function<void(Clock::time_point)> &sleep)
{
    if (done())
        return true;
    const Clock::time_point end = deadline.deadline<Clock>();
    const Clock::time_point lastServed = end - Unserved;
    if (Clock::now() < lastServed) {
        Waker *waker = Waker::instance();
        waker->arm(lastServed, recheck);
        // Qt 6 still honours X11ExcludeTimers, in its glib and its Unix dispatchers alike.
        constexpr QEventLoop::ProcessEventsFlags windowSystemOnly = QEventLoop::ExcludeUserInputEvents
                                                                    | QEventLoop::ExcludeSocketNotifiers
                                                                    | QEventLoop::X11ExcludeTimers;
        bool met = false;
        for (Clock::time_point now = Clock::now(); now < lastServed && !met; now = Clock::now()) {
            QCoreApplication::processEvents(windowSystemOnly | QEventLoop::WaitForMoreEvents);
            met = done();
        }
        waker->disarm();
        // The user's input that came meanwhile was set aside, where the dispatcher does not see
        // it: woken, the program's own loop takes it up as soon as it runs again, a close of a
        // window among it, instead of leaving it until some other event comes.
        QAbstractEventDispatcher::instance()->wakeUp();
        if (met)
            return true;
    }
    // The last stretch, with `done` looked at every `recheck` (or whenever `sleep` returns)
    // and at the end.
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
        if (end - now > Spin) {
            if (sleep)
                sleep(end - Spin);
            else
                sleepUntil(std::min(recheck.count() > 0 ? now + recheck : end, end - Spin));
        }
        if (done())
            return true;
    }
    return done();
}

} // namespace kuvo

#include "windowsystem.moc"
