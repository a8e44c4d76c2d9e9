#include "realtimepriority.h"

#include <cerrno>

#include <sched.h>
#include <sys/resource.h>

namespace kuvo {

RealTimePriority::RealTimePriority()
{
    // sched_setscheduler() with 0 is the calling thread on Linux, not the whole process.
    if (sched_getscheduler(0) != SCHED_OTHER)
        return;
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (nice > 0 || (nice == -1 && errno != 0))
        return;
    // Reset on fork: a child (the settings' writer) runs at the ordinary priority.
    const sched_param lowest{sched_get_priority_min(SCHED_FIFO)};
    held_ = sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &lowest) == 0;
}

RealTimePriority::~RealTimePriority()
{
    // Back to the ordinary policy, with the thread's nice value as it was; lowering a priority
    // is always allowed.
    if (held_) {
        const sched_param ordinary{0};
        sched_setscheduler(0, SCHED_OTHER, &ordinary);
    }
}

} // namespace kuvo
