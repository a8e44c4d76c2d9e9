#include "tfscreen.h"

#include "screenpixels.h"
#include "wayland.h"
#include "windowsystem.h"
#include "x11.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionTitleBar>
#include <QWindow>

#include <chrono>
#include <cmath>
#include <functional>

TfScreen *fScreen = nullptr;

namespace {

constexpr int ClientWidth = 479;
constexpr int ClientHeight = 213;
// How long a translucent picture of the window must stay unchanged on the screen to count as
// shown: longer than a frame of a 60 Hz screen.
constexpr std::chrono::milliseconds TranslucentSettled(20);

// The point of a frame at which change `i` is asked for, where what changes take to be shown is
// learnt: every eighth of a frame in eight changes, five eighths on from the last (five and
// eight have no factor in common).
FlashTiming::Clock::duration spreadPhase(int i, FlashTiming::Clock::duration period)
{
    constexpr int Points = 8;
    return period * ((i * 5) % Points) / Points;
}

} // namespace

struct TfScreen::Server {
    kuvo::x11::CompositorSelection compositor;
    kuvo::x11::ServerPicture background;
    kuvo::x11::FrameClock frames;
    // The pixel that shows how the compositor paints a change, before the first flash.
    kuvo::x11::ScreenMark mark;
    // The compositor's own frames, where XWayland runs under one that lets them be copied.
    std::optional<kuvo::wayland::ScreenFrames> screen;
    // The look at what the screen shows before the map, until it has been read.
    std::optional<kuvo::x11::ScreenLook> before;
    // The frames the compositor paints the window in, where it tells of them; the window is
    // mapped inside a window of the flash's connection then.
    std::optional<kuvo::x11::DrawnFrames> drawn;
};

TfScreen::TfScreen()
    // A tool window: showing any other kind closes the program's open menus (Qt closes popups
    // when a window is shown, unless it is a tool, a popup or a tooltip). Transparent for
    // input (an empty input region on X11): the pointer keeps the cursor of the window below,
    // and a click goes to that window, the main window's close box among them.
    : kuvo::FormWindow(Qt::Tool | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint
                       | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                       | Qt::WindowTransparentForInput),
      server_(std::make_unique<Server>())
{
    setWindowTitle(QStringLiteral("fScreen"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QStyleOptionTitleBar bar;
    bar.initFrom(this);
    border_ = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
    captionHeight_ = style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, this);
    setFixedSize(ClientWidth + 2 * border_, ClientHeight + 2 * border_ + captionHeight_);
    const QRect client = clientRect();
    lfMessage = kuvo::place(new FlashLabel(this), client.x(), client.y(), client.width(), client.height());
    // Made now, with its flags, so that showing it later only maps it; from then on mapped and
    // taken down over the flash's own X connection, and none of its events wakes Qt.
    kuvo::x11::takeOver(winId());
    kuvo::x11::setBlackBackground(winId());
    server_->frames = kuvo::x11::FrameClock(winId());
}

TfScreen::~TfScreen() = default;

QRect TfScreen::captionRect() const
{
    return QRect(border_, border_, width() - 2 * border_, captionHeight_);
}

QRect TfScreen::clientRect() const
{
    return QRect(border_, border_ + captionHeight_, ClientWidth, ClientHeight);
}

void TfScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.state |= QStyle::State_Active;
    frame.lineWidth = border_;
    style()->drawPrimitive(QStyle::PE_FrameWindow, &frame, &painter, this);

    // The caption as Qt's MDI windows draw theirs, with the label and no buttons.
    QStyleOptionTitleBar bar;
    bar.initFrom(this);
    bar.rect = captionRect();
    bar.text = windowTitle();
    bar.subControls = QStyle::SC_TitleBarLabel;
    bar.activeSubControls = QStyle::SC_None;
    bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint;
    bar.titleBarState = Qt::WindowActive;
    bar.state |= QStyle::State_Active;
    style()->drawComplexControl(QStyle::CC_TitleBar, &bar, &painter, this);
}

const QImage &TfScreen::picture()
{
    // Made again only when the message changes: nothing else changes what the window shows.
    // The first painting also loads the fonts and makes the glyphs, ahead of the first map.
    if (picture_.isNull() || pictureText_ != lfMessage->text()) {
        picture_ = grab().toImage().convertToFormat(QImage::Format_RGB32);
        pictureText_ = lfMessage->text();
        server_->background = kuvo::x11::ServerPicture(picture_);
        ink_.reset();
        samplePoints_.reset();
    }
    return picture_;
}

const std::vector<QPoint> &TfScreen::ink()
{
    const QImage &image = picture();
    const qreal scale = image.devicePixelRatio();
    const auto device = [scale](QPoint p) { return (QPointF(p) * scale).toPoint(); };
    const QRect client(device(clientRect().topLeft()), device(clientRect().bottomRight()));
    // Found once for each picture: going over every pixel of it took more processor time than
    // all the rest of a flash.
    if (!ink_) {
        ink_.emplace();
        for (int y = client.top(); y <= client.bottom(); ++y)
            for (int x = client.left(); x <= client.right(); ++x)
                if (qBlue(image.pixel(x, y)) >= 192)
                    ink_->emplace_back(x, y);
    }
    return *ink_;
}

std::optional<TfScreen::Samples> TfScreen::samples()
{
    // Taken once for each picture, at the window's place: neither changes between flashes, and
    // asking Qt for the place at every flash went through the widget, its window and its screen.
    const QImage &image = picture();
    if (!samplePoints_) {
        // From a value: clang does not count a struct with member defaults as constructible
        // from nothing within the class that holds it.
        Samples &taken = samplePoints_.emplace(Samples{});
        // In device pixels, as the X server counts them.
        const qreal scale = image.devicePixelRatio();
        const auto device = [scale](QPoint p) { return (QPointF(p) * scale).toPoint(); };
        const auto take = [&](QPoint at) {
            taken.points.push_back(devicePlace_ + at);
            taken.picture.push_back(image.pixel(at));
        };
        // The text itself, spread over it, and the caption bar, so that the picture of some
        // other window cannot pass for ours, and an empty message is confirmed too.
        const QRect client(device(clientRect().topLeft()), device(clientRect().bottomRight()));
        const std::vector<QPoint> &ink = this->ink();
        constexpr std::size_t InkSamples = 8;
        const std::size_t inkSamples = std::min(ink.size(), InkSamples);
        for (std::size_t i = 0; i < inkSamples; ++i)
            take(ink[i * ink.size() / inkSamples]);
        const QRect caption = captionRect();
        take(device(QPoint(caption.left() + 2, caption.center().y())));
        take(device(QPoint(caption.right() - 2, caption.center().y())));
        take(client.topLeft());
        take(client.bottomRight());
    }
    Samples result;
    result.points = samplePoints_->points;
    result.picture = samplePoints_->picture;
    // What the points show before the map is asked for with it, in its round trip, once the
    // screen is known to be readable: rootless XWayland refuses to read the root window.
    server_->before.emplace(result.points, !unreadable_.value_or(true));
    if (unreadable_.value_or(true) && !lookedBefore(result))
        return std::nullopt;
    return result;
}

bool TfScreen::lookedBefore(Samples &samples)
{
    if (!server_->before)
        return true;
    auto before = server_->before->colours();
    server_->before.reset();
    if (!before)
        return false;
    samples.before = std::move(*before);
    return true;
}

bool TfScreen::samplesOnScreen(Samples &samples) const
{
    // Nothing new to see: woken by a frame, or by the clock, while the screen stayed as it was
    // at the last look, which did not show the picture (a translucent one is looked at again,
    // to see whether it has stayed long enough).
    if (screenWatched_ && samples.toward.empty() && !kuvo::x11::screenChangedSinceLook())
        return false;
    const auto shown = kuvo::x11::screenPixels(samples.points, !unreadable_.value_or(true));
    samples.unchanged = shown && sameColours(*shown, samples.before);
    if (!shown)
        return false;
    switch (pictureShown(*shown, samples.picture, samples.before)) {
    case PictureShown::Exactly:
        return true;
    case PictureShown::Toward: {
        // Translucent for good only once it has stopped changing for longer than a frame of
        // a 60 Hz screen: before that it may be a fade-in, or a frame painted in part.
        const auto now = std::chrono::steady_clock::now();
        if (!sameColours(*shown, samples.toward)) {
            samples.toward = *shown;
            samples.towardSince = now;
        }
        return now - samples.towardSince >= TranslucentSettled;
    }
    case PictureShown::No:
        break;
    }
    samples.toward.clear();
    return false;
}

bool TfScreen::samplesGone(const Samples &samples) const
{
    // Gone once the screen no longer shows the very picture: marco shows the window black for a
    // frame after the text has left it. Where the server tells of the screen's changes, it still
    // shows the very picture the last look saw until it has changed (a translucent one was
    // never the very picture).
    if (screenWatched_ && samples.toward.empty() && !kuvo::x11::screenChangedSinceLook())
        return false;
    const auto shown = kuvo::x11::screenPixels(samples.points, !unreadable_.value_or(true));
    return !shown || pictureShown(*shown, samples.picture, samples.before) != PictureShown::Exactly;
}

void TfScreen::waitForScreen(FlashTiming::Clock::time_point by, unsigned news)
{
    using namespace std::chrono_literals;
    // Looked at by the clock where nothing would tell of a change: where the server does not
    // report the screen's changes, where the compositor's frames come on a Wayland connection,
    // and once a translucent picture has to be seen to stay.
    if (((expected_ || watchingMark_) && !screenWatched_) || readingScreen_)
        by = std::min(by, FlashTiming::Clock::now() + 1ms);
    if (expected_ && !expected_->toward.empty())
        by = std::min(by, expected_->towardSince + TranslucentSettled);
    kuvo::x11::waitForServer(by, news);
    waited_ = true;
}

void TfScreen::takeNews()
{
    // After a wait of the flash's own the news is as it left it; after Qt's, it is read.
    if (!std::exchange(waited_, false))
        kuvo::x11::takeServerNews();
}

void TfScreen::startWait()
{
    // The first check of a wait goes by what was read last, as after a wait of the flash's own:
    // mostly the wait's poll() follows, which finds what came since at once, and otherwise a
    // check that reads (the time was up, or Qt's events were served). Reading the socket there
    // as well mostly found nothing, after the answer that had just been read.
    waited_ = true;
}

bool TfScreen::serveUntil(FlashTiming::Clock::time_point until, const std::function<bool()> &done)
{
    using namespace std::chrono_literals;
    // Present's events and the screen's changes come on the flash's connection, which Qt's loop
    // does not watch: waited for in poll() over the last stretch, looked for every millisecond
    // while Qt's events are served before it.
    startWait();
    return kuvo::serveWindowSystemUntil(
        QDeadlineTimer(until, Qt::PreciseTimer),
        [&] {
            takeNews();
            readFrames();
            return done();
        },
        1ms,
        [this](FlashTiming::Clock::time_point by) {
            waitForScreen(by, kuvo::x11::ServerNews::Frames | kuvo::x11::ServerNews::Screen);
        });
}

void TfScreen::PrepareFlashes()
{
    placeOnce();
    composited_ = server_->compositor.running();
    if (composited_ && !changesLearnt_)
        learnChanges();
}

void TfScreen::learnChanges()
{
    using namespace std::chrono_literals;
    using Clock = FlashTiming::Clock;
    changesLearnt_ = true;
    // Under the flash's text, where the compositor will paint the flashes.
    const QPoint at = (QPointF(mapToGlobal(clientRect().center())) * devicePixelRatioF()).toPoint();
    const auto before = kuvo::x11::screenPixels({at});
    // Nothing to learn where the screen cannot be read back.
    if (!before)
        return;
    screenWatched_ = kuvo::x11::watchScreen();
    watchingMark_ = true;
    followFrames_ = true;
    readFrames();
    server_->frames.notifyNext();
    // Two frames, for where they fall and how far apart.
    serveUntil(Clock::now() + 100ms, [this] { return timing_.period().has_value(); });
    // Four maps and four unmaps at least: the changes that tell whether the screen changes on
    // frames. Up to twice as many while they do not yet: on a busy machine a look may come late
    // and put a change off the point of the frame where the others fell.
    constexpr int Changes = 8;
    constexpr int MostChanges = 2 * Changes;
    const QRgb shown = before->front();
    const QRgb marked = kuvo::x11::ScreenMark::markFor(shown);
    bool mapped = false;
    for (int i = 0; (i < Changes || (i < MostChanges && !timing_.changesOnFrames())) && timing_.period()
                    && timing_.lastFrame();
         ++i) {
        // Each asked for at another eighth of a frame (five eighths on from the last): a
        // compositor that paints at once shows them at as many points of the frame, one that
        // paints on a frame clock shows them all at one, and what each took to be shown bounds
        // the latency from both sides.
        const Clock::duration period = *timing_.period();
        serveUntil(FlashTiming::atPhase(*timing_.lastFrame(), period, spreadPhase(i, period), Clock::now()),
                   [] { return false; });
        // From the request, the map's as the unmap's: the server may take its time to answer
        // the round trip after it.
        const Clock::time_point asked = Clock::now();
        if (!mapped) {
            if (!server_->mark.show(at, marked))
                break;
            kuvo::x11::flashRoundTrip();
        } else {
            server_->mark.hide();
        }
        mapped = !mapped;
        // What is under the mark may change meanwhile: gone is anything but the mark.
        const bool seen = serveUntil(asked + 100ms, [&] {
            if (screenWatched_ && !kuvo::x11::screenChangedSinceLook())
                return false;
            const auto now = kuvo::x11::screenPixels({at});
            return now && (now->front() == marked) == mapped;
        });
        if (!seen)
            break;
        const Clock::time_point change = Clock::now();
        readFrames();
        // A window's first map costs a compositor more than any later change.
        if (i > 0)
            timing_.recordLatency(timing_.changeOnFrames(change).value_or(change) - asked);
        timing_.recordChange(change);
    }
    if (mapped)
        server_->mark.hide();
    watchingMark_ = false;
    // No frame asked for past this: the first flash would read it as one of its own.
    followFrames_ = false;
    readFrames();
}

void TfScreen::readFrames()
{
    if (drawing_) {
        while (const auto drawn = server_->drawn->nextDrawn()) {
            drawnAnswers_ = true;
            if (!drawnFirst_) {
                drawnFirst_ = drawn;
                server_->drawn->askNext();
            } else if (!drawnNext_) {
                drawnNext_ = drawn;
            }
        }
    }
    if (server_->screen && !server_->screen->isNull()) {
        while (const auto frame = server_->screen->nextFrame()) {
            const uint64_t count = timing_.recordFrameAt(frame->shown);
            if (!readingScreen_)
                continue;
            if (!screenOnset_ && sameColours({frame->colour}, {inkColour_})) {
                screenOnset_ = frame->shown;
                screenOnsetCount_ = count;
            }
            if (screenOnset_)
                screenFrames_ = int(count - screenOnsetCount_) + 1;
        }
        // Present's frames are XWayland's own there, which the compositor's do not follow.
        while (server_->frames.nextFrame()) {
        }
        return;
    }
    std::optional<kuvo::x11::FrameClock::Frame> last;
    while (const auto frame = server_->frames.nextFrame()) {
        // Reported while the presented window was down: XWayland then counts a timer of its
        // own, not the compositor's frames.
        if (presenting_ && unmappedAt_ && frame->shown > *unmappedAt_
            && (mappedAt_ < *unmappedAt_ || frame->shown < mappedAt_))
            continue;
        last = frame;
        timing_.recordFrame(frame->count, frame->shown);
        if (followFrames_)
            ++framesSinceMap_;
        if (frame->presented)
            presentedAt_ = frame->shown;
    }
    // Frame after frame while the flash is up, for where on the frames the screen's changes
    // fall: the first frame after now, once for all the reports read. A count already past is
    // answered at once with the time of the asking, off the frames (Xvfb); one request for each
    // report read would multiply with every report that came twice.
    if (last && followFrames_) {
        const auto period = timing_.period();
        const auto since = FlashTiming::Clock::now() - last->shown;
        const uint64_t passed = period && since > FlashTiming::Clock::duration::zero() ? since / *period : 0;
        server_->frames.notifyAt(last->count + 1 + passed);
    }
}

std::optional<FlashTiming::Clock::time_point> TfScreen::frameOnset() const
{
    if (screenOnset_)
        return screenOnset_;
    if (scannedDirectly())
        return mappedAt_;
    if (presentedAt_)
        return presentedAt_;
    // What is seen on the screen counts where it has been seen to change on the frame clock.
    // On the frame it came with: the look that saw it may have come late.
    if (confirmedAt_ && timing_.changesOnFrames())
        return timing_.changeOnFrames(*confirmedAt_);
    return std::nullopt;
}

bool TfScreen::ShowNow()
{
    using namespace std::chrono_literals;
    // Longer, and the program would seem to hang: input is held back while a flash is up.
    const QDeadlineTimer bound(250ms, Qt::PreciseTimer);
    // Where the window will be, before the screen there is read.
    placeOnce();
    composited_ = server_->compositor.running();
    // A compositor that came after the last flash is learnt anew.
    if (!composited_)
        changesLearnt_ = false;
    else if (!changesLearnt_)
        learnChanges();
    // Once: the window keeps its place, and the output under it its clock.
    if (!scannedOut_) {
        scannedOut_ = kuvo::x11::scannedOutAt((QPointF(geometry().center()) * devicePixelRatioF()).toPoint());
        // In device pixels, as the X server counts them; asking Qt for the ratio at every flash
        // goes through the widget, its window and its screen.
        devicePlace_ = (QPointF(pos()) * devicePixelRatioF()).toPoint();
    }
    picture();
    const kuvo::x11::ServerPicture &background = server_->background;
    background.setAsBackground(winId());
    // Changes of the screen are waited for, not looked for every millisecond, where the server
    // tells of them.
    screenWatched_ = composited_ && kuvo::x11::watchScreen();
    expected_ = composited_ ? samples() : std::nullopt;
    if (!unreadable_)
        unreadable_ = !expected_ && !kuvo::x11::screenPixels({QPoint()});
    confirmedAt_.reset();
    presentedAt_.reset();
    // What the last flash asked for and came after it, so that this one counts its own.
    readFrames();
    framesSinceMap_ = 0;
    screenOnset_.reset();
    screenFrames_ = 0;
    // Where the screen cannot be read back from X, the compositor's frames may be: copied from
    // the frame after this on, at a point of the text.
    if (*unreadable_ && !server_->screen)
        server_->screen.emplace();
    readingScreen_ = *unreadable_ && !server_->screen->isNull() && !ink().empty();
    if (readingScreen_) {
        const QPoint at = ink()[ink().size() / 2];
        inkColour_ = picture().pixel(at);
        server_->screen->start(devicePlace_ + at);
    }
    followFrames_ = !readingScreen_;
    // Where neither the screen nor the compositor's frames can be read, the compositor may tell
    // the frames it paints the window in (mutter), to the program that made the top-level
    // window alone: the window is shown inside one of the flash's connection, which hears them.
    // Where the first flash hears of none, the window goes back.
    drawnFirst_.reset();
    drawnNext_.reset();
    drawing_ = *unreadable_ && !readingScreen_ && drawnAnswers_.value_or(true) && !background.isNull();
    // Qt makes the window anew where its screen went away.
    if (server_->drawn && server_->drawn->held() != winId())
        server_->drawn.reset();
    if (drawing_ && !server_->drawn && server_->drawn.emplace(winId()).isNull()) {
        server_->drawn.reset();
        drawnAnswers_ = false;
        drawing_ = false;
    }
    // Told for a count of this flash's own: what the last flash asked for may come only now.
    if (drawing_)
        server_->drawn->askNext();
    // The X server paints the picture as it maps the window: Qt need neither show it nor paint
    // it, which would cost more processor time than all the rest of a flash.
    const QPoint place = devicePlace_;
    // Where the screen cannot be read back, the frame that shows the picture is the one
    // Present reports for it, unless Present's frames are a timer; elsewhere the next frame
    // tells where the frames fall.
    const bool presentable = *unreadable_ && !readingScreen_ && !drawing_ && scannedOut_.value_or(false);
    if (expected_ || scannedDirectly() || presentable)
        server_->frames.notifyNext();
    // Following the frames of a compositor whose screen is read back, each map is asked for at
    // another point of a frame, so that what the maps take to be shown goes on bounding the
    // latency from both sides: at an Interval of whole frames every map would come at the same
    // point, and within a few flashes the latency would be known only to within a frame.
    if (const auto period = timing_.period();
        expected_ && timing_.changesOnFrames() && period && timing_.lastFrame())
        serveUntil(FlashTiming::atPhase(*timing_.lastFrame(), *period, spreadPhase(spreadMaps_++, *period),
                                        FlashTiming::Clock::now()),
                   [] { return false; });
    // Counted by the clock, the frames are as long as the period measured before: the first
    // flash waits for a few frames, over which the lateness of a report is spread thin. Where
    // the picture would be presented, a few frames tell whether they are a timer's.
    if ((scannedDirectly() || presentable) && !timing_.period()) {
        const int measured = scannedDirectly() ? 6 : 4;
        startWait();
        kuvo::serveWindowSystemUntil(
            QDeadlineTimer(150ms, Qt::PreciseTimer),
            [this, measured] {
                takeNews();
                readFrames();
                return framesSinceMap_ > measured;
            },
            1ms,
            [this](FlashTiming::Clock::time_point by) { waitForScreen(by, kuvo::x11::ServerNews::Frames); });
        framesSinceMap_ = 0;
    }
    // Where the screen cannot be read back, what shows that the screen follows Present's
    // frames is an output with a refresh rate under the window (XWayland's outputs have one),
    // and frames that are no timer's. On a server without such an output (Xvfb) Present's
    // frames are the server's own timer, which a compositor that paints as soon as a window
    // changes does not follow: the picture would wait for the timer's next tick, and a flash
    // locked to those frames would be two of them (33 ms) on the screen for a Duration of 40.
    // XWayland without a renderer of its own counts the same timer under any compositor: mutter
    // showed a presented picture some 25 ms after Present's completion, not the half frame
    // that XWayland's own frames take, and every flash lost a frame or two. There the window is
    // mapped with its picture as background and the flash lasts Duration from the map, the
    // compositor taking as long to show the map as the unmap: nothing there shows the
    // compositor's frames.
    presenting_ =
        presentable && !timing_.framesFromTimer() && server_->frames.mapPresenting(place, background);
    requestedAt_ = FlashTiming::Clock::now();
    if (presenting_
        || (!background.isNull()
            && kuvo::x11::mapAbove(drawing_ ? server_->drawn->window() : winId(), place))) {
        // Counted once the X server has mapped it, and painted it: that takes it a fraction of
        // a millisecond, counting from the request would shorten every flash by it. Where the
        // screen's frames are counted by the clock, from the request, as the unmap is: the
        // window is then mapped for the whole frames to within the time the server takes to
        // start on a request.
        // What the screen showed before, copied ahead of the map, is read back after it: the
        // answer is the map's round trip.
        if (expected_ && server_->before && server_->before->answersRoundTrip()) {
            if (!lookedBefore(*expected_))
                expected_.reset();
        } else {
            kuvo::x11::flashRoundTrip();
        }
        mappedAt_ = scannedDirectly() ? requestedAt_ : FlashTiming::Clock::now();
        mappedBehindQt_ = true;
        if (expected_ && !lookedBefore(*expected_))
            expected_.reset();
        return true;
    }
    // What the screen showed before, read ahead of Qt's requests, which go on a connection of
    // their own.
    if (expected_ && !lookedBefore(*expected_))
        expected_.reset();
    // X does not restack a window when it maps it: raised first, it maps above a fullscreen
    // window too. Qt shows it itself, and must hear of its exposure.
    kuvo::x11::handBack(winId());
    raise();
    show();
    // With its picture for background the X server paints the content as it maps the window,
    // with the round trip's request: the flash counts from here.
    const auto mapped = FlashTiming::Clock::now();
    kuvo::x11::roundTrip();
    const bool exposed = kuvo::serveWindowSystemUntil(bound, [this] { return windowHandle()->isExposed(); });
    // Without it, Qt has sent the picture of the exposed window before it reports it exposed,
    // and the X server draws it about now.
    mappedAt_ = background.isNull() ? FlashTiming::Clock::now() : mapped;
    requestedAt_ = mapped;
    if (!exposed) {
        HideNow();
        return false;
    }
    return true;
}

void TfScreen::HoldFor(int milliseconds)
{
    using namespace std::chrono_literals;
    const std::chrono::milliseconds duration(milliseconds);
    // A flash of no time at all waits for nothing.
    if (duration.count() > 0 && expected_) {
        // A compositor paints the window some frames after the map: the screen is read back
        // until it shows the picture, for the flash's time at most. Past that, the wait goes on
        // only while the screen still shows what it showed before, so that nothing of the flash
        // has been seen yet: kwin puts a newly mapped window up some 55 ms after the map.
        bool seen = false;
        const auto look = [&] {
            seen = samplesOnScreen(*expected_);
            return seen;
        };
        if (!serveUntil(mappedAt_ + duration, look) && expected_->unchanged)
            serveUntil(mappedAt_ + 250ms, [&] { return look() || !expected_->unchanged; });
        if (seen) {
            confirmedAt_ = FlashTiming::Clock::now();
            // The frame that showed it may be reported only now: the change is placed on the
            // frames from the last one.
            readFrames();
            // A window's first map costs a compositor more than any later change. From the
            // request, as the unmap's: a round trip answered late would make it look quicker
            // than the unmap it is to time.
            if (mappedBefore_)
                timing_.recordLatency(timing_.changeOnFrames(*confirmedAt_).value_or(*confirmedAt_)
                                      - requestedAt_);
            mappedBefore_ = true;
            timing_.recordChange(*confirmedAt_);
        }
    } else if (duration.count() > 0 && readingScreen_) {
        // The compositor's frames are counted: the window is taken down as soon as the last of
        // them has been shown, a whole frame before the next, in which XWayland and the
        // compositor have long since taken it off. Should a copy not come, it is taken down in
        // the middle of that frame.
        serveUntil(mappedAt_ + 250ms, [this] { return screenOnset_.has_value(); });
        if (screenOnset_ && !timing_.period())
            serveUntil(*screenOnset_ + duration, [this] { return timing_.period().has_value(); });
        if (screenOnset_ && timing_.period()) {
            // The count from the period as measured, again at every frame: the first flash
            // starts from one or two frames, which the compositor's drawing spaces unevenly.
            const auto frames = [&] { return FlashTiming::frames(duration, *timing_.period()); };
            const auto last = [&] {
                const auto period = *timing_.period();
                return *screenOnset_ + (frames() - 1) * period + period / 2;
            };
            while (!serveUntil(last(), [&] { return screenFrames_ >= frames(); })
                   && FlashTiming::Clock::now() < last()) {
            }
            return;
        }
    } else if (duration.count() > 0 && drawing_) {
        // The compositor tells the first frame it painted the window in, and then the next: the
        // first may have come before the picture (mutter under XWayland now and then paints a
        // new window before XWayland has given it one), and the next showed it then. N frames
        // from the one that showed it, the window is taken down half a frame before the next:
        // mutter shows an unmap that comes a millisecond before its frame. The period is the
        // compositor's refresh interval, which comes after the first frame. Without an answer
        // within the flash's time, the flash lasts it from the map, by the clock.
        const auto period = [this] { return server_->drawn->refreshInterval(); };
        serveUntil(mappedAt_ + duration, [this] { return drawnFirst_.has_value(); });
        if (drawnFirst_) {
            serveUntil(std::min(*drawnFirst_ + period().value_or(20ms) * 3 / 2, mappedAt_ + 250ms),
                       [this] { return drawnNext_.has_value(); });
            if (!period())
                serveUntil(*drawnFirst_ + duration, [&] { return period().has_value(); });
        }
        if (drawnFirst_ && period()) {
            const auto onset = FlashTiming::drawnOnset(*drawnFirst_, drawnNext_, *period());
            const auto end = FlashTiming::frameEnd(onset, FlashTiming::frames(duration, *period()), *period(),
                                                   FlashTiming::Clock::duration::zero());
            kuvo::serveWindowSystemUntil(QDeadlineTimer(end, Qt::PreciseTimer), [] { return false; });
            return;
        }
    } else if (duration.count() > 0 && presenting_) {
        // Where the screen cannot be read, the frame that showed the picture is reported.
        serveUntil(mappedAt_ + 250ms, [this] { return presentedAt_.has_value(); });
    }
    std::optional<FlashTiming::Clock::time_point> onset = duration.count() > 0 ? frameOnset() : std::nullopt;
    // The period comes from the frame after the first: the first flash waits for it while it
    // lasts, and ends by the clock if it does not come.
    if (onset && !timing_.period())
        serveUntil(*onset + duration, [this] { return timing_.period().has_value(); });
    // Counted by the clock, the frames are as long as the period measured up to this flash's
    // first, a second or more after the frames of the last one.
    if (onset && scannedDirectly())
        serveUntil(*onset + duration, [this] { return framesSinceMap_ > 0; });
    FlashTiming::Clock::time_point end = timing_.end(mappedAt_, confirmedAt_, duration);
    if (const auto period = timing_.period(); onset && period && scannedDirectly()) {
        // The screen shows each of its lines once a period, whenever in the period the window
        // was mapped: mapped for whole periods, it is on every line for as many frames.
        end = mappedAt_ + FlashTiming::frames(duration, *period) * *period;
    } else if (onset && period) {
        // XWayland reports the frame half a frame before the compositor's own recording shows
        // the picture (sway at 60 Hz: ending on its boundary gave the count in 44 of 48
        // flashes, half a frame before it in 9 of 24).
        const auto shown =
            presentedAt_ ? timing_.presentedOnset(mappedAt_, *presentedAt_, *period) + *period / 2 : *onset;
        // Where the picture was presented, the frame reported is the one its changes reach.
        const auto latency = presentedAt_
                                 ? FlashTiming::Clock::duration::zero()
                                 : timing_.latency(*period).value_or(FlashTiming::Clock::duration::zero());
        end = FlashTiming::frameEnd(shown, FlashTiming::frames(duration, *period), *period, latency);
    }
    kuvo::serveWindowSystemUntil(QDeadlineTimer(end, Qt::PreciseTimer), [] { return false; });
}

void TfScreen::HideNow()
{
    using namespace std::chrono_literals;
    if (mappedBehindQt_ || isVisible()) {
        // Qt's hiding does much work before it unmaps: the window is taken down first. Without a
        // compositor the windows below keep the flash's pixels until their programs repaint, so
        // it is blacked out as well; a compositor repaints them itself, and a black window
        // there would only be seen.
        const auto unmapped = FlashTiming::Clock::now();
        // Moved off the screen first only where the screen is a Wayland compositor's.
        std::optional<QPoint> movedOffFrom;
        if (unreadable_.value_or(false))
            movedOffFrom = (QPointF(pos()) * devicePixelRatioF()).toPoint();
        kuvo::x11::takeDown(drawing_ ? server_->drawn->window() : winId(), !composited_, movedOffFrom);
        if (readingScreen_)
            server_->screen->stop();
        // A compositor that told nothing of the first flash's frames by a tenth of a second
        // from its map tells nothing: the window goes back to where it was.
        if (drawing_ && !drawnAnswers_) {
            serveUntil(mappedAt_ + 100ms, [this] { return drawnAnswers_.has_value(); });
            if (!drawnAnswers_) {
                drawnAnswers_ = false;
                server_->drawn.reset();
            }
        }
        drawing_ = false;
        // No frame asked for past the unmap: the next flash would read it as one of its own.
        followFrames_ = false;
        readFrames();
        if (presenting_) {
            unmappedAt_ = unmapped;
            timing_.pauseFrames();
        }
        // When the screen lets go of the picture, for the next flashes to end that much early.
        startWait();
        if (confirmedAt_
            && kuvo::serveWindowSystemUntil(
                QDeadlineTimer(100ms, Qt::PreciseTimer),
                [this] {
                    takeNews();
                    return samplesGone(*expected_);
                },
                1ms,
                // The frames that come meanwhile wait for the next flash to take them in: a look
                // at the screen for each would find nothing new.
                [this](FlashTiming::Clock::time_point by) {
                    waitForScreen(by, kuvo::x11::ServerNews::Screen);
                })) {
            const auto gone = FlashTiming::Clock::now();
            timing_.recordEndLag(gone - unmapped);
            readFrames();
            timing_.recordLatency(timing_.changeOnFrames(gone).value_or(gone) - unmapped);
            timing_.recordChange(gone);
        }
    }
    followFrames_ = false;
    // Taken down behind Qt's back, it is done with once the request is sent: the next requests
    // of the flash follow it on the same connection.
    if (!std::exchange(mappedBehindQt_, false)) {
        hide();
        kuvo::x11::roundTrip();
    }
    confirmedAt_.reset();
}
