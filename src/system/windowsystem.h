#pragma once

#include <QDeadlineTimer>

#include <chrono>
#include <functional>

namespace kuvo {

// Runs the event loop for the window system's own events only (exposures, window-manager and
// compositor messages, so that our windows are repainted and nobody waits on us) until `done`
// holds or the deadline passes; returns whether `done` held. User input stays queued for later,
// in order; no timer and no socket notifier of the program fires. Events already posted to
// objects (queued calls among them) are still delivered: Qt has no way to hold them back.
// `done` is checked after every event and, when `recheck` is given, at least that often. The
// last tenth of a second of the wait, and so all of a shorter one, is slept through rather than
// served: events that come then are handled after the wait, so a `done` that waits on an event
// must hold before that. Where `sleep` is given, the last stretch is slept by it instead, until
// the time it is given or sooner (when something `done` waits for may have come), `done` looked
// at after each; `recheck` then applies to the served part alone.
bool serveWindowSystemUntil(QDeadlineTimer deadline, const std::function<bool()> &done,
                            std::chrono::microseconds recheck = std::chrono::microseconds::zero(),
                            const std::function<void(std::chrono::steady_clock::time_point)> &sleep = {});

} // namespace kuvo
