#pragma once

#include <QPoint>
#include <QRgb>

class QImage;
struct xcb_special_event;

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kuvo::x11 {

// All of this does nothing off X11 (the offscreen platform of the tests).

// Returns once the X server has handled every request sent before it. Unlike
// QGuiApplication::sync() it runs no event handlers.
void roundTrip();

// Gives a window a black background, which the X server shows wherever the window has no
// picture of its own yet (at each map, before the first paint) and after a takeDown() that
// clears it.
void setBlackBackground(unsigned long window);

// A picture kept in the X server, for a window to show as its background: the server then
// paints it at once when the window is mapped, before the toolkit has had a chance to paint, so
// no frame ever shows the window without it. Null off X11, and where the image does not match
// the screen's depth of 24 bits.
class ServerPicture {
public:
    ServerPicture() = default;
    explicit ServerPicture(const QImage &image);
    ServerPicture(ServerPicture &&other) noexcept : pixmap_(std::exchange(other.pixmap_, 0)) {}
    ServerPicture &operator=(ServerPicture &&other) noexcept;
    ~ServerPicture();

    bool isNull() const { return pixmap_ == 0; }
    // Makes it the window's background, in place of a plain colour.
    void setAsBackground(unsigned long window) const;

private:
    friend class FrameClock;
    uint32_t pixmap_ = 0;
};

// The display's frames as the X Present extension reports them for one window: where a
// compositor or a screen shows frames, the count and the time of each (XWayland takes them from
// the Wayland compositor's). Its events come on a queue of their own, so that reading them
// never takes or holds back the toolkit's. Null off X11 and without the extension.
class FrameClock {
public:
    using Clock = std::chrono::steady_clock;
    struct Frame {
        uint64_t count = 0;
        Clock::time_point shown;
        // Whether it is the frame that first showed a presented picture, not one asked for.
        bool presented = false;
    };

    FrameClock() = default;
    explicit FrameClock(unsigned long window);
    FrameClock(FrameClock &&other) noexcept;
    FrameClock &operator=(FrameClock &&other) noexcept;
    ~FrameClock();

    bool isNull() const { return events_ == nullptr; }
    // Maps the window as mapAbove() does, with the picture presented as its only content: the
    // frame that first shows it is reported. The window keeps no background, which the screen
    // could show a frame before the presented picture. False off X11.
    bool mapPresenting(QPoint at, const ServerPicture &picture);
    // Asks for the frame of this count, or the next one, to be reported when it is shown.
    void notifyAt(uint64_t count);
    void notifyNext();
    // The next frame reported, without waiting; nothing when none has come in.
    std::optional<Frame> nextFrame();

private:
    uint32_t window_ = 0;
    uint32_t eventContext_ = 0;
    uint32_t serial_ = 0;
    ::xcb_special_event *events_ = nullptr;
};

// Maps a window above every other one at this place of the screen (in its pixels), behind the
// toolkit's back: for a window that needs none of its painting, its picture being its
// background. False off X11.
bool mapAbove(unsigned long window, QPoint at);

// Takes a window off the screen at once, ahead of the toolkit's own bookkeeping for hiding it:
// unmaps it, cleared to black first when `clear` is set (the background stays black after). Without a
// compositor the windows of other programs that it uncovers keep its last picture until they repaint; what
// they keep then is the background, not the content.
void takeDown(unsigned long window, bool clear);

// Whether a compositing manager runs on the default screen (owns _NET_WM_CM_S<screen>). Windows
// then reach the screen only once it has painted them, some frames after the map. The
// selection's atom is looked up once, so that asking again costs a single round trip.
class CompositorSelection {
public:
    bool running();

private:
    uint32_t atom_ = 0;
};

// The colours the screen shows at these points of the root window, as the user sees them (with
// a compositor, what it has painted), in one round trip; nothing off X11 or on an error.
std::optional<std::vector<QRgb>> screenPixels(const std::vector<QPoint> &points);

// Whether this point of the screen (in its pixels) lies on an output that shows frames on a
// clock of its own: RandR has a CRTC there driving a mode with a refresh rate. A server with
// no display behind it (Xvfb) gives its modes none.
bool scannedOutAt(QPoint at);

// Whether the X display that DISPLAY names can be opened, and has the screen it names.
bool displayReachable();

} // namespace kuvo::x11
