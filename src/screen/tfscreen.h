#pragma once

#include "flashlabel.h"
#include "flashtiming.h"
#include "formwindow.h"

#include <QRgb>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The window a flash shows: no window manager handles it, so none can stack a fullscreen window
// above it, move it, decorate it or give it a taskbar entry, and it never takes the keyboard
// focus. It draws its own thin border and a caption bar without buttons.
class TfScreen : public kuvo::FormWindow {
    Q_OBJECT
public:
    TfScreen();
    ~TfScreen() override;

    FlashLabel *lfMessage;

    // Learns, ahead of the first flash, how the screen shows a change, where a compositor paints
    // it and it can be read back: whether on a frame clock, at which point of the frame and how
    // long after the request, so that the first flash follows the frames as the later ones do.
    // Nothing of it is seen. Once for each compositor; the first ShowNow() does it when nothing
    // did before.
    void PrepareFlashes();
    // Shows the window above every other one and returns once the X server has mapped it with
    // its content; false when that did not happen within a quarter second (the window is
    // hidden again).
    bool ShowNow();
    // Keeps the content on the screen for this many milliseconds, from when it got there.
    // Where the screen shows frames on a clock the program can follow, that is the whole
    // number of frames nearest to it, from the frame that first showed the content. Elsewhere
    // it is the time itself: where a compositor paints the screen, from when the content is
    // seen there, ending early by what the compositor takes to remove it; where it is not seen
    // there within the time, or cannot be seen at all, from the map.
    void HoldFor(int milliseconds);
    // Takes the content off the screen and returns once the X server has taken the window down
    // (with a compositor, once the screen no longer shows it).
    void HideNow();

    // Where the caption bar and the client area (the label) lie, in window pixels; the border
    // runs round both.
    QRect captionRect() const;
    QRect clientRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Points of the screen, what the window shows there, what they showed before it was
    // mapped, and since when they have shown a translucent picture of it.
    struct Samples {
        std::vector<QPoint> points;
        std::vector<QRgb> picture;
        std::vector<QRgb> before;
        std::vector<QRgb> toward;
        std::chrono::steady_clock::time_point towardSince;
        // Whether the last reading showed what the points showed before.
        bool unchanged = true;
    };
    const QImage &picture();
    // The points of the picture's text, in its device pixels.
    const std::vector<QPoint> &ink();
    // Sleeps until the X server tells of a frame or a change of the screen (of the kinds of
    // kuvo::x11::ServerNews in `news`), or until `by`, or until the screen must be looked at
    // again by the clock.
    void waitForScreen(FlashTiming::Clock::time_point by, unsigned news);
    // Serves the window system's events until `until` or until `done` holds, taking in the
    // frames meanwhile; true when it held.
    bool serveUntil(FlashTiming::Clock::time_point until, const std::function<bool()> &done);
    // Shows a change and takes it back again a few times, at other points of the frame each
    // time, where it cannot be seen: how the compositor shows them.
    void learnChanges();
    // Takes in the frames the display has reported since the last call.
    void readFrames();
    // When the frame that first showed this flash's content was shown, where the display's
    // frame clock tells it.
    std::optional<FlashTiming::Clock::time_point> frameOnset() const;
    // Nothing where the screen cannot be read back. Once it is known to be readable, `before`
    // is read only by lookedBefore(), with the next round trip.
    std::optional<Samples> samples();
    // Reads what the points showed before; false where that cannot be read.
    bool lookedBefore(Samples &samples);
    // Reads what the X server told since the last wait on the flash's connection, unless that
    // wait was the last thing done: for the checks made while Qt's events are served.
    void takeNews();
    // Before a wait whose checks call takeNews().
    void startWait();
    bool waited_ = false;
    bool samplesOnScreen(Samples &samples) const;
    bool samplesGone(const Samples &samples) const;

    int border_ = 0;
    int captionHeight_ = 0;
    bool composited_ = false;
    // Whether the X server tells of the screen's changes, so that it is looked at only then.
    bool screenWatched_ = false;
    // Whether the screen cannot be read back (rootless XWayland), once known.
    std::optional<bool> unreadable_;
    // Whether the window lies on an output that shows frames on a clock of its own, once known.
    std::optional<bool> scannedOut_;
    // Where the window is, in device pixels, taken with the output under it.
    QPoint devicePlace_;
    // Whether the X server draws the window straight into what such an output shows: no
    // compositor paints the screen, and the X server keeps it (rootless XWayland does not).
    bool scannedDirectly() const
    {
        return !composited_ && !unreadable_.value_or(true) && scannedOut_.value_or(false);
    }
    // Shown by mapping it straight away, which Qt does not know of.
    bool mappedBehindQt_ = false;
    // What the window shows, for the message it was made for, here and in the X server.
    QImage picture_;
    QString pictureText_;
    // The X server's side of it: the picture and the display's frames. Kept out of this header
    // so that the windows above see no X11.
    struct Server;
    std::unique_ptr<Server> server_;
    // Where the picture's text is, in device pixels of the picture; found at the first look.
    std::optional<std::vector<QPoint>> ink_;
    // The points of the screen that show whether the picture is there, and what they show then.
    std::optional<Samples> samplePoints_;
    // What this flash's content looks like on the screen, where it can be seen there.
    std::optional<Samples> expected_;
    FlashTiming::Clock::time_point mappedAt_;
    // When the map was asked for.
    FlashTiming::Clock::time_point requestedAt_;
    std::optional<FlashTiming::Clock::time_point> confirmedAt_;
    // Whether this flash's picture was presented, and when the frame that first showed it was.
    bool presenting_ = false;
    std::optional<FlashTiming::Clock::time_point> presentedAt_;
    bool followFrames_ = false;
    // When the presented window was last taken down.
    std::optional<FlashTiming::Clock::time_point> unmappedAt_;
    // Whether this flash counts the compositor's own frames, the colour of the point of the
    // text they are copied at, the first of them that showed it (when, and its count), and
    // how many have been shown since, that one included.
    bool readingScreen_ = false;
    QRgb inkColour_ = 0;
    std::optional<FlashTiming::Clock::time_point> screenOnset_;
    uint64_t screenOnsetCount_ = 0;
    int screenFrames_ = 0;
    // Whether the compositor tells the program of the frames it paints the window in, once
    // known; whether this flash is timed by them, and the first two it told of after the map.
    std::optional<bool> drawnAnswers_;
    bool drawing_ = false;
    std::optional<FlashTiming::Clock::time_point> drawnFirst_;
    std::optional<FlashTiming::Clock::time_point> drawnNext_;
    // How many frames have been reported since this flash's map was asked for.
    int framesSinceMap_ = 0;
    // Whether the changes of the screen were learnt for the compositor that paints it now.
    bool changesLearnt_ = false;
    // Whether a mark of one pixel is being watched, which needs a look by the clock where the
    // server does not tell of the screen's changes.
    bool watchingMark_ = false;
    // How many maps were spread over the points of a frame.
    int spreadMaps_ = 0;
    // Whether the window was seen on the screen before this flash.
    bool mappedBefore_ = false;
    FlashTiming timing_;
};

extern TfScreen *fScreen;
