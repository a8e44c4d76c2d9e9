#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

// When a flash ends. A screen shows whole frames: where the display has a frame clock and the
// program can see it, a flash is on the screen for the whole number of frames nearest to its
// Duration (one at least), from the frame that first showed it, and is taken down half a frame
// before the frame after its last, so that a late unmap never shows the last frame twice.
//
// Where there is no frame clock to follow, the flash lasts Duration by the clock. The screen
// shows a window some time after the X server has mapped it and takes it off some time after
// the unmap: where the program could see the picture reach the screen, the flash counts from
// then, and ends early by what the screen took to let go of the last flashes; where it could
// not, it counts from the map, and the lag at both ends evens out. Either way a flash never
// lasts longer than asked because a confirmation was late or never came.
//
// Nothing here knows a window system: the times are told to it.
class FlashTiming {
public:
    using Clock = std::chrono::steady_clock;

    // How many frames of this period a flash of this duration shows: none for no time at all.
    static int frames(std::chrono::milliseconds duration, Clock::duration period);
    // When to take down a flash of `frames` frames whose first frame was shown at `onset`, on
    // a screen that shows a change `latency` after it was asked for at the earliest (see
    // latency()): the unmap reaches the screen half a frame before the frame after the last.
    static Clock::time_point frameEnd(Clock::time_point onset, int frames, Clock::duration period,
                                      Clock::duration latency);

    // A frame of the display's clock, by its count and the time it was shown.
    void recordFrame(uint64_t count, Clock::time_point shown);
    // The frames stop being reported for a while (the window was taken down, and the display's
    // counter need not count on meanwhile): what was measured up to the last counts, and the
    // frames after it are measured anew.
    void pauseFrames();
    // A frame the display tells the time of but not the count: one on from the last, or as
    // many as the period measured so far puts between them (a frame that was not told of), a
    // step of 1 3/4 periods being two.
    // After a pause of more than a few frames the frames are measured anew, so that a count
    // guessed over the pause does not make the period. Returns the count it was given.
    uint64_t recordFrameAt(Clock::time_point shown);
    // The display's frame period as measured over the last few seconds of frames, if it was.
    std::optional<Clock::duration> period() const;
    // When the last frame reported was shown.
    std::optional<Clock::time_point> lastFrame() const
    {
        return last_ ? std::optional<Clock::time_point>(last_->shown) : std::nullopt;
    }
    // The first time after `after` that lies `phase` into a frame of the clock on which `frame`
    // was one.
    static Clock::time_point atPhase(Clock::time_point frame, Clock::duration period, Clock::duration phase,
                                     Clock::time_point after);
    // Whether the frames recordFrame() was told of are a timer's, not a screen's: every count
    // is the time since the clock's zero over one period, rounded, as an X server counts
    // frames where it has no screen of its own to take them from (Xvfb, and XWayland without a
    // renderer, under any compositor). Nothing in them shows when the screen changes.
    bool framesFromTimer() const;

    // When the frame that first showed a presented picture was shown, from what the display
    // reported for it: `presented`, unless that lies whole frames past the quickest of the last
    // few flashes after their maps, a report late by those frames.
    Clock::time_point presentedOnset(Clock::time_point mapped, Clock::time_point presented,
                                     Clock::duration period);

    // When the frame that first showed a newly mapped window was shown, from a compositor's
    // reports of the frames it painted the window in: the first after the map, and the next one
    // (none where it did not come). A compositor may paint a new window before its picture has
    // come, and then shows the picture with a paint within most of a frame after the first; a next
    // paint a frame or so later means the first showed it.
    static Clock::time_point drawnOnset(Clock::time_point first, std::optional<Clock::time_point> next,
                                        Clock::duration period);

    // When the screen was seen to change for a flash (the picture shown, or gone again). Changes
    // that follow the frame clock all fall at the same point of a frame.
    void recordChange(Clock::time_point change);
    // Whether the screen changes on the frame clock: the last few changes did, to within a
    // millisecond or two.
    bool changesOnFrames() const { return onFrames_; }
    // Where the screen changes on the frame clock, the point of the frame clock at which a change
    // seen at `seen` was made: the latest at the point of a frame where the changes fall, and no
    // later than a quarter of a frame after `seen`. A look at the screen on a busy machine may come late by
    // most of a frame. Nothing where the changes do not follow the frames.
    std::optional<Clock::time_point> changeOnFrames(Clock::time_point seen) const;

    // How long a change of the window (its map, its unmap) took from the request to the screen.
    void recordLatency(Clock::duration latency);
    // How long the screen takes at least to show a change, where the last ones tell it: one
    // asked for at a random point of a frame is shown with the first frame at least that much
    // later, so each took between the latency and a frame more.
    std::optional<Clock::duration> latency(Clock::duration period) const;

    // How long the screen kept the picture after the window was taken down.
    void recordEndLag(Clock::duration lag);
    // The median of the last few lags recorded; `fallback` before the first.
    Clock::duration expectedEndLag(Clock::duration fallback) const;

    // When to take the window down by the clock: `mapped` is when the X server mapped it,
    // `confirmed` when its picture was seen on the screen, if it was.
    Clock::time_point end(Clock::time_point mapped, std::optional<Clock::time_point> confirmed,
                          std::chrono::milliseconds duration) const;

private:
    // The last few values added.
    template <class T, std::size_t Kept = 7> class Recent {
    public:
        void add(T value)
        {
            values_[added_ % Kept] = value;
            ++added_;
        }
        std::size_t size() const { return std::min(added_, Kept); }
        const T &operator[](std::size_t i) const { return values_[i]; }

    private:
        std::array<T, Kept> values_{};
        std::size_t added_ = 0;
    };
    static std::optional<Clock::duration> median(const Recent<Clock::duration> &values);

    Recent<Clock::duration> lags_;
    // Longer: the flashes come at much the same point of a frame when the interval is whole
    // frames long, and the changes that bound the latency most closely are few.
    Recent<Clock::duration, 15> latencies_;
    // From the map to the report of the frame that showed a presented picture.
    Recent<Clock::duration> presentations_;
    struct Frame {
        uint64_t count;
        Clock::time_point shown;
    };
    // The frames measured over: the first of the span being measured, and the last reported.
    std::optional<Frame> first_;
    std::optional<Frame> last_;
    struct Span {
        Clock::duration time;
        uint64_t frames;
    };
    Recent<Span> spans_;
    void addFrame(uint64_t count, Clock::time_point shown);
    // The periods of a timer that all counts since the clock's last start fit, in seconds:
    // the count of each is its time over the period, rounded. Empty once none fits.
    struct TimerFit {
        uint64_t firstCount = 0;
        uint64_t lastCount = 0;
        Clock::time_point last;
        double shortest = 0;
        double longest = 0;
    };
    std::optional<TimerFit> timer_;
    // When the screen changed, from the last frame reported before.
    Recent<Clock::duration> phases_;
    bool onFrames_ = false;
    // The most of those changes that fall within a short stretch of the frame, and the point of
    // the frame from which that stretch runs.
    std::pair<std::size_t, Clock::duration> changesTogether() const;
};
