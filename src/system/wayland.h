#pragma once

#include <QPoint>
#include <QRgb>

#include <chrono>
#include <memory>
#include <optional>

namespace kuvo::wayland {

// The frames of the Wayland compositor that an X program's XWayland runs under, one point of
// each, as the compositor copies them for a program that asks (wlroots' screencopy): when each
// frame was shown, and what it showed there. XWayland's own clock can be no help: without
// hardware rendering its Present extension counts a 60 Hz timer of its own, which the
// compositor's frames do not follow. Null where WAYLAND_DISPLAY names no compositor, or one that
// copies no frames (mutter, kwin, weston), and once the connection has failed. The frames are
// copied on a thread of its own, whatever the caller's thread is busy with meanwhile.
class ScreenFrames {
public:
    using Clock = std::chrono::steady_clock;
    struct Frame {
        Clock::time_point shown;
        QRgb colour;
    };

    ScreenFrames();
    ScreenFrames(ScreenFrames &&other) noexcept;
    ScreenFrames &operator=(ScreenFrames &&other) noexcept;
    ~ScreenFrames();

    bool isNull() const { return !state_; }
    // Copies every frame from the next one on, at this point of the screen (in the X screen's
    // pixels, which are the compositor's where it has one output), until stop(). Returns once
    // the compositor has the first copy in hand, so that nothing mapped after it is shown in
    // a frame before that copy.
    void start(QPoint at);
    void stop();
    // The next frame copied, without waiting; nothing when none has come in.
    std::optional<Frame> nextFrame();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kuvo::wayland
