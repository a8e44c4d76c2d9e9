#pragma once

#include <QPoint>
#include <QRgb>

class QImage;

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
    uint32_t pixmap_ = 0;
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
// then reach the screen only once it has painted them, some frames after the map.
bool compositorRunning();

// The colours the screen shows at these points of the root window, as the user sees them (with
// a compositor, what it has painted), in one round trip; nothing off X11 or on an error.
std::optional<std::vector<QRgb>> screenPixels(const std::vector<QPoint> &points);

// Whether the X display that DISPLAY names can be opened, and has the screen it names.
bool displayReachable();

} // namespace kuvo::x11
