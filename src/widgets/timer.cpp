#include "timer.h"

#include "checked.h"

namespace kuvo {

Timer::Timer(QObject *parent) : QObject(parent)
{
    // Qt's default coarse timers may fire up to 5 % late: seconds off a 30-second interval.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Timer::timeout);
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    restart();
}

void Timer::setInterval(int milliseconds)
{
    checkRange(milliseconds, 0, std::numeric_limits<int>::max());
    if (milliseconds == interval_)
        return;
    interval_ = milliseconds;
    restart();
}

void Timer::restart()
{
    timer_.stop();
    if (enabled_ && interval_ > 0)
        timer_.start(interval_);
}

} // namespace kuvo
