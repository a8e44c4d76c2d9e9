#include "flashtiming.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace std::chrono_literals;

int FlashTiming::frames(std::chrono::milliseconds duration, Clock::duration period)
{
    if (duration <= 0ms)
        return 0;
    if (period <= Clock::duration::zero())
        return 1;
    return std::max(1, int(std::lround(std::chrono::duration<double>(duration) / period)));
}

FlashTiming::Clock::time_point FlashTiming::frameEnd(Clock::time_point onset, int frames,
                                                     Clock::duration period, Clock::duration latency)
{
    // Half a frame before the frame after the last: never that frame once more for an unmap
    // a little late, nor one frame less for one a little early. A whole number of frames taken
    // off a latency of over half a frame (marco on Xvfb, where Present rounds to the nearest
    // frame) put the unmap on the very boundary it must miss: every other flash a frame long.
    return std::max(onset, onset + frames * period - period / 2 - std::max(latency, Clock::duration::zero()));
}

void FlashTiming::recordFrame(uint64_t count, Clock::time_point shown)
{
    // A count that went back, or a time, starts another clock (two reports of one frame, its
    // picture's and one asked for, do not).
    if (!timer_ || count < timer_->lastCount || shown < timer_->last)
        timer_ = TimerFit{count, count, shown, 0, std::numeric_limits<double>::infinity()};
    timer_->lastCount = count;
    timer_->last = shown;
    // Counted c at time t, a timer of period P has c - 1/2 <= t / P < c + 1/2. Exact in the
    // server's reports (it takes the count from the very time it reports), so no allowance.
    const double time = std::chrono::duration<double>(shown.time_since_epoch()).count();
    if (count > 0 && time > 0) {
        timer_->shortest = std::max(timer_->shortest, time / (double(count) + 0.5));
        timer_->longest = std::min(timer_->longest, time / (double(count) - 0.5));
    } else {
        timer_->longest = 0;
    }
    addFrame(count, shown);
}

bool FlashTiming::framesFromTimer() const
{
    const auto frame = period();
    if (!timer_ || !frame || timer_->shortest > timer_->longest)
        return false;
    // Over a few frames at least, and a period the frames' own steps bear out: a screen's
    // counter started near the clock's zero fits a timer over its first frames, and the steps
    // of a counter that counts from its own start are no timer's period at all.
    constexpr uint64_t Frames = 3;
    const double measured = std::chrono::duration<double>(*frame).count();
    const double fitted = (timer_->shortest + timer_->longest) / 2;
    return timer_->lastCount - timer_->firstCount >= Frames && std::abs(fitted - measured) <= measured / 10;
}

void FlashTiming::addFrame(uint64_t count, Clock::time_point shown)
{
    // A count that went back is another clock (the window moved to another screen): measured
    // anew.
    if (!first_ || !last_ || count <= last_->count || shown <= last_->shown) {
        first_ = last_ = Frame{count, shown};
        return;
    }
    last_ = Frame{count, shown};
    // A frame's time is known to a timer's precision (Xvfb reports frames from a timer that
    // fires up to a millisecond late), which a span of a second divides by its 60 frames and
    // more.
    if (shown - first_->shown >= 1s) {
        spans_.add(Span{shown - first_->shown, count - first_->count});
        first_ = last_;
    }
}

void FlashTiming::pauseFrames()
{
    if (first_ && last_ && last_->count > first_->count)
        spans_.add(Span{last_->shown - first_->shown, last_->count - first_->count});
    first_.reset();
}

uint64_t FlashTiming::recordFrameAt(Clock::time_point shown)
{
    constexpr int Pause = 4;
    const auto frame = period();
    if (!last_ || shown <= last_->shown) {
        addFrame(last_ ? last_->count + 1 : 1, shown);
        return last_->count;
    }
    const Clock::duration since = shown - last_->shown;
    // A frame more from three quarters of a period on, not half: a frame not copied makes a
    // step of whole periods, where a compositor kept waiting paints a frame late (sway on a
    // busy machine, 25 ms after the last at 16.5), which the screen showed as one.
    const auto frames = [&] {
        return uint64_t(std::floor(std::chrono::duration<double>(since) / *frame + 0.25));
    };
    if (frame && since > Pause * *frame) {
        pauseFrames();
        first_ = last_ = Frame{last_->count + frames(), shown};
    } else if (frame && spans_.size() == 0 && since < *frame * 3 / 4) {
        // Shorter than the period so far by more than frames are uneven: a frame was not copied
        // among the first, which counted as one, so the period is measured anew from here.
        first_ = last_;
        addFrame(last_->count + 1, shown);
    } else {
        addFrame(last_->count + (frame ? std::max<uint64_t>(1, frames()) : 1), shown);
    }
    return last_->count;
}

std::optional<FlashTiming::Clock::duration> FlashTiming::period() const
{
    Clock::duration time = first_ && last_ ? last_->shown - first_->shown : Clock::duration::zero();
    uint64_t frames = first_ && last_ ? last_->count - first_->count : 0;
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        time += spans_[i].time;
        frames += spans_[i].frames;
    }
    if (frames == 0)
        return std::nullopt;
    return time / Clock::rep(frames);
}

FlashTiming::Clock::time_point FlashTiming::atPhase(Clock::time_point frame, Clock::duration period,
                                                    Clock::duration phase, Clock::time_point after)
{
    if (period <= Clock::duration::zero())
        return after;
    const Clock::time_point first = frame + phase % period;
    if (first > after)
        return first - (first - after - Clock::duration(1)) / period * period;
    return first + ((after - first) / period + 1) * period;
}

FlashTiming::Clock::time_point
FlashTiming::presentedOnset(Clock::time_point mapped, Clock::time_point presented, Clock::duration period)
{
    presentations_.add(presented - mapped);
    Clock::duration quickest = presented - mapped;
    for (std::size_t i = 0; i < presentations_.size(); ++i)
        quickest = std::min(quickest, presentations_[i]);
    // The frame that shows the picture is the first one the commit of the map reaches, so from
    // the map it lies within a frame after the quickest: a report a whole frame past that was
    // late (on sway, one flash in some twenty, the text in the recording from the usual frame).
    const auto late = period > Clock::duration::zero() ? (presented - mapped - quickest) / period : 0;
    return presented - late * period;
}

FlashTiming::Clock::time_point FlashTiming::drawnOnset(Clock::time_point first,
                                                       std::optional<Clock::time_point> next,
                                                       Clock::duration period)
{
    // Mutter under XWayland, headless: the next paint 0.3 to 12 ms after the first where the
    // first had no picture yet, and after the window's first map up to 15.1 ms on a busy
    // machine (at 60 Hz): seven eighths of a frame, 14.6 ms, took that last one for a frame
    // later, and the flash was a frame short. A whole frame after it where the first had it,
    // give or take the compositor's lateness.
    return next && *next - first < period * 15 / 16 ? *next : first;
}

void FlashTiming::recordChange(Clock::time_point change)
{
    if (!last_)
        return;
    phases_.add(change - last_->shown);
    // Six of seven changes at random points of a 60 Hz frame fall within 2 ms of each other
    // once in a thousand flashes; one that came late for the read-back is let pass. Once they
    // have followed the frames, a few late ones on a busy machine do not undo it: most must
    // stray first.
    onFrames_ = changesTogether().first >= (onFrames_ ? 4 : 6);
}

namespace {
// How far apart changes on the frame clock fall, seen by looks at the screen.
constexpr FlashTiming::Clock::duration Spread = 2ms;
} // namespace

std::optional<FlashTiming::Clock::time_point> FlashTiming::changeOnFrames(Clock::time_point seen) const
{
    const auto frame = period();
    if (!onFrames_ || !last_ || !frame)
        return std::nullopt;
    // The point of the frame is the earliest of the changes that fell together, and the grid is
    // drawn from the last frame reported, whose timer goes off a millisecond or so early or late:
    // a look may see a change a little before that point, never a quarter of a frame. The
    // latest point before then.
    return atPhase(last_->shown, *frame, changesTogether().second, seen + *frame / 4) - *frame;
}

std::pair<std::size_t, FlashTiming::Clock::duration> FlashTiming::changesTogether() const
{
    const auto frame = period();
    if (!frame)
        return {0, Clock::duration::zero()};
    std::vector<Clock::duration> phases;
    for (std::size_t i = 0; i < phases_.size(); ++i) {
        const Clock::duration phase = phases_[i] % *frame;
        phases.push_back(phase < Clock::duration::zero() ? phase + *frame : phase);
    }
    // On a circle of one frame: the most that lie within the spread from any one of them.
    std::size_t most = 0;
    Clock::duration start = Clock::duration::zero();
    for (const Clock::duration from : phases) {
        const auto together = std::size_t(std::count_if(phases.begin(), phases.end(), [&](Clock::duration p) {
            const Clock::duration ahead = p >= from ? p - from : p + *frame - from;
            return ahead <= Spread;
        }));
        if (together > most) {
            most = together;
            start = from;
        }
    }
    return {most, start};
}

void FlashTiming::recordLatency(Clock::duration latency)
{
    latencies_.add(std::max(latency, Clock::duration::zero()));
}

std::optional<FlashTiming::Clock::duration> FlashTiming::latency(Clock::duration period) const
{
    std::vector<Clock::duration> sorted;
    for (std::size_t i = 0; i < latencies_.size(); ++i)
        sorted.push_back(latencies_[i]);
    if (sorted.empty() || period <= Clock::duration::zero())
        return std::nullopt;
    std::sort(sorted.begin(), sorted.end());
    // The most of them within one frame: a change a busy compositor showed a frame late lies
    // past them, and says nothing of the latency.
    std::size_t from = 0;
    std::size_t to = 0;
    for (std::size_t i = 0, j = 0; i < sorted.size(); ++i) {
        while (j + 1 < sorted.size() && sorted[j + 1] - sorted[i] <= period)
            ++j;
        if (j - i > to - from) {
            from = i;
            to = j;
        }
    }
    // No less than the longest less a frame, no more than the shortest: the middle of that.
    return std::max(Clock::duration::zero(), (sorted[from] + sorted[to] - period) / 2);
}

void FlashTiming::recordEndLag(Clock::duration lag)
{
    lags_.add(std::max(lag, Clock::duration::zero()));
}

FlashTiming::Clock::duration FlashTiming::expectedEndLag(Clock::duration fallback) const
{
    return median(lags_).value_or(fallback);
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

std::optional<FlashTiming::Clock::duration> FlashTiming::median(const Recent<Clock::duration> &values)
{
    std::vector<Clock::duration> sorted;
    for (std::size_t i = 0; i < values.size(); ++i)
        sorted.push_back(values[i]);
    if (sorted.empty())
        return std::nullopt;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    return sorted[sorted.size() / 2];
}
