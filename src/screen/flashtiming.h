#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>

// When a flash ends. The screen shows a window some time after the X server has mapped it and
// takes it off some time after the unmap: with a compositor, a frame or more each way. Where
// the program could see the picture reach the screen, the flash counts from then, and ends
// early by what the screen took to let go of the last flashes; where it could not, it counts
// from the map, and the compositor's lag at both ends evens out. Either way a flash never lasts
// longer than asked because a confirmation was late or never came.
class FlashTiming {
public:
    using Clock = std::chrono::steady_clock;

    // How long the screen kept the picture after the window was taken down.
    void recordEndLag(Clock::duration lag);
    // The median of the last few lags recorded; `fallback` before the first.
    Clock::duration expectedEndLag(Clock::duration fallback) const;

    // When to take the window down: `mapped` is when the X server mapped it, `confirmed` when
    // its picture was seen on the screen, if it was.
    Clock::time_point end(Clock::time_point mapped, std::optional<Clock::time_point> confirmed,
                          std::chrono::milliseconds duration) const;

private:
    static constexpr std::size_t Kept = 7;
    std::array<Clock::duration, Kept> lags_{};
    std::size_t recorded_ = 0;
};
