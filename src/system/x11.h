#pragma once

#include <QPoint>
#include <QRgb>

class QImage;

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kuvo::x11 {

// All of this does nothing off X11 (the offscreen platform of the tests).

// Returns once the X server has handled every request sent before it. Unlike
// QGuiApplication::sync() it runs no event handlers.
void roundTrip();

// The flash's X traffic goes over a connection of the program's own, whose replies and events
// the waiting thread reads itself; on Qt's connection each wakes Qt's X reader thread and the
// GUI thread. The functions below use it, except roundTrip().

// From now on the window is mapped, painted and taken down over the flash's connection, behind
// Qt's back: Qt hears of none of its events (its event mask for the window is cleared, so that
// the window's maps, unmaps and exposures wake no thread of Qt's). False where that cannot be
// had; call once the window exists.
bool takeOver(unsigned long window);
// Gives the window back to Qt, with the events Qt asked for, once what the flash's connection
// asked of it is done: for a window Qt is to show itself.
void handBack(unsigned long window);

// Returns once the X server has handled every request of the flash's connection sent before it.
void flashRoundTrip();

// What the X server may tell the flash's connection.
namespace ServerNews {
// A frame of a FrameClock.
constexpr unsigned Frames = 1;
// A change of the screen once watchScreen() holds.
constexpr unsigned Screen = 2;
} // namespace ServerNews

// Sleeps until the X server tells the flash's connection news of these kinds or the time comes,
// whichever is first; true when some came. Qt's events and timers do not wake it: they wait for
// the program's loop.
bool waitForServer(std::chrono::steady_clock::time_point until,
                   unsigned news = ServerNews::Frames | ServerNews::Screen);

// Reads what the X server has told the flash's connection so far. Between waitForServer()'s the
// news is as the last wait left it, which saves a system call each time it is looked at; a
// check that follows some other wait (Qt's loop) calls this first.
void takeServerNews();

// Has every change of the screen after a look through screenPixels() end waitForServer(),
// where the server can tell them (Damage); false where it cannot, and the screen must be looked
// at by the clock.
bool watchScreen();
// Whether the screen may have changed since the last screenPixels(): always true unless
// watchScreen() holds.
bool screenChangedSinceLook();

// Has the X server keep what a window shows while another window covers it, and put it back
// itself when uncovered, instead of having the window's program repaint it (where the server
// keeps it: it may not). For a window the flash covers again and again.
void keepContentWhenCovered(unsigned long window);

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
// the Wayland compositor's). Its events come on the flash's connection, so that reading them
// never takes or holds back the toolkit's, and they end waitForServer(). Null off X11 and without the
// extension.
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

    bool isNull() const { return !selected_; }
    // Maps the window as mapAbove() does, with the picture presented as its only content: the
    // frame that first shows it is reported. The window keeps no background, which the screen
    // could show a frame before the presented picture. False off X11.
    bool mapPresenting(QPoint at, const ServerPicture &picture);
    // Asks for the frame of this count, or the next one, to be reported when it is shown; the
    // next one goes with the next round trip or wait.
    void notifyAt(uint64_t count);
    void notifyNext();
    // The next frame reported, without waiting; nothing when none has come in.
    std::optional<Frame> nextFrame();

private:
    uint32_t window_ = 0;
    uint32_t eventContext_ = 0;
    uint32_t serial_ = 0;
    // The frame last asked for.
    uint64_t asked_ = 0;
    bool selected_ = false;
};

// The frames a compositor paints a window in, as it tells the program that made the window
// where it does (mutter: _NET_WM_FRAME_DRAWN and _NET_WM_FRAME_TIMINGS, for a top-level window
// with an extended sync counter, override-redirect ones too): the time of the first frame that
// painted it after its map, and of the next one after each askNext(), and the refresh interval.
// It sends them to the window's maker only, so the window is put into a top-level window of the
// flash's connection, of its size, which stands in for it: mapped and taken down in its place
// (window()), and letting the pointer through. The messages come on the flash's connection and
// end waitForServer(). Null off X11 and without the Sync extension; the window goes back to the
// root when it ends.
class DrawnFrames {
public:
    using Clock = std::chrono::steady_clock;
    DrawnFrames() = default;
    explicit DrawnFrames(unsigned long window);
    DrawnFrames(const DrawnFrames &) = delete;
    DrawnFrames &operator=(const DrawnFrames &) = delete;
    ~DrawnFrames();

    bool isNull() const { return holder_ == 0; }
    // The top-level window to map and take down, and the window it holds.
    unsigned long window() const { return holder_; }
    unsigned long held() const { return window_; }
    // Asks for the time of the next frame that paints the window (the first after its map,
    // where it is not mapped); sent at once. What was asked for before is no longer told.
    void askNext();
    // When the frame asked for last was shown, once it has been told; nothing before.
    std::optional<Clock::time_point> nextDrawn();
    // The refresh interval, once the compositor has told it.
    std::optional<Clock::duration> refreshInterval() const { return interval_; }

private:
    uint32_t window_ = 0;
    uint32_t holder_ = 0;
    uint32_t drawnAtom_ = 0;
    uint32_t counters_[2] = {0, 0};
    // The extended counter's value: even, so that the compositor never holds the window's
    // updates back.
    uint32_t value_ = 0;
    QPoint place_;
    std::optional<Clock::duration> interval_;
    Clock::duration offset_{};
};

// Maps a window above every other one at this place of the screen (in its pixels), behind the
// toolkit's back: for a window that needs none of its painting, its picture being its
// background. The request goes with the next flashRoundTrip(), which waits for it. False off
// X11.
bool mapAbove(unsigned long window, QPoint at);

// A window of one pixel, for watching how the screen shows a change and lets go of it where
// nobody could see it: its colour is what the screen shows there but for the lowest bit of blue.
// It lets the pointer through. Nothing off X11.
class ScreenMark {
public:
    ScreenMark() = default;
    ScreenMark(const ScreenMark &) = delete;
    ScreenMark &operator=(const ScreenMark &) = delete;
    ~ScreenMark();

    // What the mark shows where the screen shows this.
    static QRgb markFor(QRgb shown) { return shown ^ 1u; }
    // Maps it above every other window at this point of the screen (in its pixels), in this
    // colour; the request goes with the next flashRoundTrip(). False off X11.
    bool show(QPoint at, QRgb colour);
    // Takes it down, the request sent at once.
    void hide();

private:
    uint32_t window_ = 0;
};

// Takes a window off the screen at once, ahead of the toolkit's own bookkeeping for hiding it:
// unmaps it, cleared to black first when `clear` is set (the background stays black after). Without a
// compositor the windows of other programs that it uncovers keep its last picture until they repaint; what
// they keep then is the background, not the content. With `movedOffFrom`, the window's place, it
// is moved far off the screen before the unmap and back after it, all in one flush.
void takeDown(unsigned long window, bool clear, std::optional<QPoint> movedOffFrom = std::nullopt);

// Whether a compositing manager runs on the default screen (owns _NET_WM_CM_S<screen>). Windows
// then reach the screen only once it has painted them, some frames after the map. The
// selection's owner is asked once, and from then on the server tells the toolkit's connection
// of a new one (XFixes), so that asking again costs no system call (a round trip where the
// server cannot tell).
class CompositorSelection {
public:
    CompositorSelection();
    ~CompositorSelection();
    CompositorSelection(const CompositorSelection &) = delete;
    CompositorSelection &operator=(const CompositorSelection &) = delete;
    bool running();

private:
    class Watch;
    std::unique_ptr<Watch> watch_;
    uint32_t atom_ = 0;
};

// The colours the screen shows at these points of the root window, as the user sees them (with
// a compositor, what it has painted), in one round trip; nothing off X11 or on an error. Once
// watchScreen() holds, a change after the look ends waitForServer().
// With `copied`, the points are copied into a picture of the server's and read back in one
// answer, not one each: only where the root is known to be readable, since a copy from a root
// that cannot be read (rootless XWayland) fails nowhere and shows nothing.
std::optional<std::vector<QRgb>> screenPixels(const std::vector<QPoint> &points, bool copied = false);

// The same look, asked for now and read later: what the screen showed before the requests
// that follow it, without a round trip of its own. One look of the flash's connection at a time.
class ScreenLook {
public:
    explicit ScreenLook(const std::vector<QPoint> &points, bool copied = false);
    ScreenLook(const ScreenLook &) = delete;
    ScreenLook &operator=(const ScreenLook &) = delete;
    ~ScreenLook();
    // Whether colours() is a round trip of the flash's connection: a copied look's answer is asked
    // for only then, and comes once everything sent before it is done. Otherwise the answers
    // came with the next round trip or wait.
    bool answersRoundTrip() const { return copied_ != 0; }
    // What the screen showed, once; waits for the answer when it has not come yet.
    std::optional<std::vector<QRgb>> colours();

private:
    std::vector<unsigned> asked_;
    bool sent_ = false;
    // How many points were copied into one picture, and that picture until it is read back;
    // none where each was read on its own.
    std::size_t copied_ = 0;
    uint32_t strip_ = 0;
};

// Whether this point of the screen (in its pixels) lies on an output that shows frames on a
// clock of its own: RandR has a CRTC there driving a mode with a refresh rate. A server with
// no display behind it (Xvfb) gives its modes none.
bool scannedOutAt(QPoint at);

// Whether the X display that DISPLAY names can be opened, and has the screen it names.
bool displayReachable();

} // namespace kuvo::x11
