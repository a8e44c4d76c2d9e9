#include "windowsystem.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kuvo {

namespace {

using Clock = std::chrono::steady_clock;

// Waking a thread takes a tenth of a millisecond or more, a flash must end to within a fraction
// of one: this much before the deadline the GUI thread stops sleeping and polls.
constexpr std::chrono::microseconds Spin(400);

// Wakes the GUI thread's event dispatcher just before the deadline, and every `recheck` until
// then: with timers excluded nothing else would end its wait. A wake-up sent before the
// dispatcher blocks is kept, so none is lost.
class Waker {
public:
    Waker(Clock::time_point end, std::chrono::microseconds recheck)
        : dispatcher_(QAbstractEventDispatcher::instance()),
          thread_([this, end, recheck] { run(end - Spin, recheck); })
    {
    }
    Waker(const Waker &) = delete;
    ~Waker()
    {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

private:
    void run(Clock::time_point end, std::chrono::microseconds recheck)
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            const auto now = Clock::now();
            const auto next = recheck.count() > 0 ? std::min(end, now + recheck) : end;
            if (wake_.wait_until(lock, next, [this] { return stopped_; }))
                return;
            if (dispatcher_)
                dispatcher_->wakeUp();
            if (next >= end)
                return;
        }
    }

    QAbstractEventDispatcher *dispatcher_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
    std::thread thread_;
};

} // namespace

bool serveWindowSystemUntil(QDeadlineTimer deadline, const std::function<bool()> &done,
                            std::chrono::microseconds recheck)
{
    if (done())
        return true;
    const Clock::time_point end = deadline.deadline<Clock>();
    const Waker waker(end, recheck);
    // Qt 6 still honours X11ExcludeTimers, in its glib and its Unix dispatchers alike.
    constexpr QEventLoop::ProcessEventsFlags windowSystemOnly = QEventLoop::ExcludeUserInputEvents
                                                                | QEventLoop::ExcludeSocketNotifiers
                                                                | QEventLoop::X11ExcludeTimers;
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
        QCoreApplication::processEvents(end - now > Spin ? windowSystemOnly | QEventLoop::WaitForMoreEvents
                                                         : windowSystemOnly);
        if (done())
            return true;
    }
    return false;
}

} // namespace kuvo
