#pragma once

namespace kuvo {

// Holds the calling thread at the lowest real-time priority for as long as it lives, where the
// process may have one (the soft limit RLIMIT_RTPRIO allows it, or the process is privileged),
// and gives the thread its own priority back after. A thread that sleeps until a deadline is
// otherwise woken on time but may wait for a processor behind whatever runs there. A thread
// already given a priority of its own (real-time, batch, idle, or a nice value above 0) keeps
// it: whoever set that knew what they wanted. Threads and processes it starts meanwhile get the
// ordinary priority.
class RealTimePriority {
public:
    RealTimePriority();
    ~RealTimePriority();
    RealTimePriority(const RealTimePriority &) = delete;
    RealTimePriority &operator=(const RealTimePriority &) = delete;

    // Whether the thread runs at the real-time priority because of this.
    bool held() const { return held_; }

private:
    bool held_ = false;
};

} // namespace kuvo
