#include "flashtiming.h"

#include <algorithm>

void FlashTiming::recordEndLag(Clock::duration lag)
{
    lags_[recorded_ % Kept] = std::max(lag, Clock::duration::zero());
    ++recorded_;
}

FlashTiming::Clock::duration FlashTiming::expectedEndLag(Clock::duration fallback) const
{
    const std::size_t n = std::min(recorded_, Kept);
    if (n == 0)
        return fallback;
    std::array<Clock::duration, Kept> sorted = lags_;
    std::nth_element(sorted.begin(), sorted.begin() + n / 2, sorted.begin() + n);
    return sorted[n / 2];
}

FlashTiming::Clock::time_point FlashTiming::end(Clock::time_point mapped,
                                                std::optional<Clock::time_point> confirmed,
                                                std::chrono::milliseconds duration) const
{
    if (!confirmed)
        return mapped + duration;
    // Before any lag was measured, the screen is taken to let go as slowly as it took hold,
    // but for half a 60 Hz frame at most: a window's first map costs a compositor more than an
    // unmap, and kwin holds a new window back for some 55 ms.
    constexpr Clock::duration FirstGuess = std::chrono::microseconds(8300);
    const Clock::duration guess = std::min<Clock::duration>(*confirmed - mapped, FirstGuess);
    const Clock::duration lag = std::min<Clock::duration>(expectedEndLag(guess), duration);
    return *confirmed + duration - lag;
}
