#include "x11.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>

#include "newestchild.h"
#include "xcb.h"

#include <xcb/damage.h>
#include <xcb/present.h>
#include <xcb/randr.h>
#include <xcb/sync.h>
#include <xcb/xfixes.h>

#include <poll.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <utility>

namespace kuvo::xcb {

xcb_connection_t *connection()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

namespace {

xcb_atom_t internAtom(xcb_connection_t *c, std::string_view name, bool onlyIfExists)
{
    // The protocol's atom names, far below the 64 KiB a request can name.
    const auto r = reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, onlyIfExists, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

xcb_atom_t existingAtom(xcb_connection_t *c, std::string_view name)
{
    return internAtom(c, name, true);
}

xcb_atom_t atom(xcb_connection_t *c, std::string_view name)
{
    return internAtom(c, name, false);
}

} // namespace kuvo::xcb

namespace kuvo::x11 {

using xcb::connection;
using xcb::reply;

namespace {

// Qt does not tell which screen of the display is the default one. Read from DISPLAY as xcb
// reads it to connect, as Qt's connection was.
int defaultScreen()
{
    char *host = nullptr;
    int display = 0;
    int screen = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        return 0;
    std::free(host);
    return screen;
}

// Null off X11.
xcb_screen_t *defaultScreenOf(xcb_connection_t *c)
{
    if (!c)
        return nullptr;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem && i < defaultScreen(); ++i)
        xcb_screen_next(&it);
    return it.rem ? it.data : nullptr;
}

void raiseAndMap(xcb_connection_t *c, xcb_window_t window, QPoint at)
{
    // X does not restack a window when it maps it: raised first, it maps above a fullscreen
    // window too. Qt moves a hidden window only as it shows it.
    const uint32_t values[] = {uint32_t(at.x()), uint32_t(at.y()), XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    xcb_map_window(c, window);
}

// The flash's connection: the flash window is mapped, given its picture, taken down and its
// frames and the screen's changes are heard of here, and the screen is read back here. Its
// replies and events are read by the thread that waits for them, which sleeps in poll() on the
// connection until something comes or the time is up: on Qt's connection every reply and every
// event first wakes Qt's X reader thread, and then the GUI thread once more. A request here is
// not ordered with Qt's: what Qt made (the window) is waited for once, before the first use.
// One for the application's lifetime, made at the first use; none where it cannot connect.
class FlashConnection : public QObject {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;

    explicit FlashConnection(QObject *parent) : QObject(parent), c_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(c_))
            return;
        // The thread that waits on this connection, the one that makes it, sleeps until the time
        // asked, not up to the kernel's default 50 µs later: the flash's end is one of its sleeps,
        // and the fewer microseconds are polled for after it. Set once, not at every wait.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        screen_ = defaultScreenOf(c_);
        // Asked for together: one round trip for all three.
        xcb_prefetch_extension_data(c_, &xcb_present_id);
        xcb_prefetch_extension_data(c_, &xcb_xfixes_id);
        xcb_prefetch_extension_data(c_, &xcb_damage_id);
        xcb_prefetch_extension_data(c_, &xcb_sync_id);
        const auto *present = xcb_get_extension_data(c_, &xcb_present_id);
        const auto *xfixes = xcb_get_extension_data(c_, &xcb_xfixes_id);
        const auto *damage = xcb_get_extension_data(c_, &xcb_damage_id);
        const auto *sync = xcb_get_extension_data(c_, &xcb_sync_id);
        const auto presentVersion = present && present->present ? xcb_present_query_version(c_, 1, 0)
                                                                : xcb_present_query_version_cookie_t{0};
        const auto xfixesVersion = xfixes && xfixes->present ? xcb_xfixes_query_version(c_, 2, 0)
                                                             : xcb_xfixes_query_version_cookie_t{0};
        const auto damageVersion = damage && damage->present ? xcb_damage_query_version(c_, 1, 1)
                                                             : xcb_damage_query_version_cookie_t{0};
        const auto syncVersion =
            sync && sync->present ? xcb_sync_initialize(c_, 3, 1) : xcb_sync_initialize_cookie_t{0};
        if (presentVersion.sequence && reply(xcb_present_query_version_reply(c_, presentVersion, nullptr)))
            presentOpcode_ = present->major_opcode;
        if (xfixesVersion.sequence && reply(xcb_xfixes_query_version_reply(c_, xfixesVersion, nullptr)))
            xfixesEvents_ = xfixes->first_event;
        if (damageVersion.sequence && reply(xcb_damage_query_version_reply(c_, damageVersion, nullptr)))
            damageEvents_ = damage->first_event;
        hasSync_ = syncVersion.sequence && reply(xcb_sync_initialize_reply(c_, syncVersion, nullptr));
    }
    FlashConnection(const FlashConnection &) = delete;
    ~FlashConnection() override { xcb_disconnect(c_); }

    // Null off X11 and where no connection of our own can be had.
    static FlashConnection *get()
    {
        // Asked many times a flash: Qt's platform is asked for only until the connection is made.
        auto *own = existing();
        if (!own) {
            if (!connection())
                return nullptr;
            own = new FlashConnection(QCoreApplication::instance());
        }
        return own->screen_ ? own : nullptr;
    }
    // Without making one, for what is given back at the end.
    static FlashConnection *existing()
    {
        // Asked some twenty times a flash; made with the flash window.
        QCoreApplication *app = QCoreApplication::instance();
        return app ? newestChild<FlashConnection>(*app) : nullptr;
    }

    // The events Qt had asked for on the windows the flash has taken over.
    std::map<xcb_window_t, uint32_t> qtEvents;

    xcb_connection_t *c() const { return c_; }
    const xcb_screen_t *screen() const { return screen_; }
    bool hasPresent() const { return presentOpcode_ != 0; }
    bool hasXfixes() const { return xfixesEvents_ != 0; }
    bool hasSync() const { return hasSync_; }

    // From now on the compositor's messages of these kinds to the connection's windows are kept.
    void keepFrameMessages(xcb_atom_t drawn, xcb_atom_t timings)
    {
        frameDrawn_ = drawn;
        frameTimings_ = timings;
    }
    // The compositor's messages of those kinds, in the order they came.
    std::optional<xcb_client_message_event_t> nextFrameMessage()
    {
        take(false);
        if (frameMessages_.empty())
            return std::nullopt;
        const auto message = frameMessages_.front();
        frameMessages_.pop_front();
        return message;
    }

    void roundTrip() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    // From the next look on, any change of the screen is reported, where the server can
    // (Damage on the root window: what reaches the screen, a compositor's painting among it).
    bool watchScreen()
    {
        if (!damageEvents_)
            return false;
        if (!damage_) {
            damage_ = xcb_generate_id(c_);
            xcb_damage_create(c_, damage_, screen_->root, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        }
        return true;
    }
    // Reads what the socket holds, for a check that follows no wait of this connection's.
    void takeNews() { take(true); }

    // A picture of the server's one pixel high and `width` wide, for the points of a look to be
    // copied into, with what copies into it from the root window; none where the screen is not
    // 24 bits deep. Kept for the next look.
    std::optional<std::pair<xcb_pixmap_t, xcb_gcontext_t>> strip(uint16_t width)
    {
        if (screen_->root_depth != 24 || width == 0)
            return std::nullopt;
        if (width > stripWidth_) {
            if (strip_) {
                xcb_free_gc(c_, stripGc_);
                xcb_free_pixmap(c_, strip_);
            }
            strip_ = xcb_generate_id(c_);
            xcb_create_pixmap(c_, 24, strip_, screen_->root, width, 1);
            stripGc_ = xcb_generate_id(c_);
            // What the screen shows, the windows on the root included; and no event for a copy
            // from a part that is covered.
            const uint32_t values[] = {XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS, 0};
            xcb_create_gc(c_, stripGc_, strip_, XCB_GC_SUBWINDOW_MODE | XCB_GC_GRAPHICS_EXPOSURES, values);
            stripWidth_ = width;
        }
        return std::pair{strip_, stripGc_};
    }

    // Before a look: what changes after it is reported anew.
    void lookingNow()
    {
        if (damage_)
            lookedAt_ = xcb_damage_subtract(c_, damage_, XCB_NONE, XCB_NONE).sequence;
        changedSinceLook_ = false;
    }
    // Whether the screen may have changed since the last look.
    bool changedSinceLook()
    {
        take(false);
        return !damage_ || changedSinceLook_;
    }

    // Present's reports of frames, in the order they came.
    std::optional<xcb_present_complete_notify_event_t> nextCompletion(uint32_t eventContext)
    {
        // Where the frames are looked for by the clock, without a wait here.
        renotifyWhenDue(Clock::now());
        take(false);
        while (!completions_.empty()) {
            const auto event = completions_.front();
            completions_.pop_front();
            if (event.event == eventContext)
                return event;
        }
        return std::nullopt;
    }

    // Asks for the report of this frame once more at `at`, while the waiting goes on.
    void notifyLater(xcb_window_t window, uint64_t count, Clock::time_point at)
    {
        renotify_ = Renotify{window, count, at};
    }

    // Sleeps until the server reports news of these kinds (ServerNews) or the time comes; true
    // when some came. Nothing else wakes it: not Qt's events, not its timers.
    bool wait(Clock::time_point until, unsigned news)
    {
        if (take(false) & news)
            return true;
        // What is asked for may be waiting to be sent.
        xcb_flush(c_);
        pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
        for (auto now = Clock::now(); now < until; now = Clock::now()) {
            renotifyWhenDue(now);
            const timespec timeout = toTimespec(std::min(until, renotify_ ? renotify_->at : until) - now);
            const int ready = ppoll(&fd, 1, &timeout, nullptr);
            if (ready > 0 && ((take(true) & news) || xcb_connection_has_error(c_)))
                return true;
            if (ready < 0 && errno != EINTR)
                return false;
        }
        return false;
    }

private:
    void renotifyWhenDue(Clock::time_point now)
    {
        if (renotify_ && renotify_->at <= now) {
            xcb_present_notify_msc(c_, renotify_->window, 0, renotify_->count, 0, 0);
            xcb_flush(c_);
            renotify_.reset();
        }
    }

    static timespec toTimespec(Clock::duration d)
    {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(d);
        return {time_t(seconds.count()),
                long(std::chrono::duration_cast<std::chrono::nanoseconds>(d - seconds).count())};
    }

    // Takes in every event read so far, and with `readSocket` what the socket holds; what there
    // was. Reading the socket costs a system call, which mostly finds nothing: a wait reads it
    // anyway as soon as something comes, so that what is looked at between waits may rest on
    // what was read at the last one. The socket is read once: xcb_poll_for_event() reads it
    // whenever nothing is queued, so that taking in one event read that way read it again, to
    // find nothing, at every wake-up of a wait.
    unsigned take(bool readSocket)
    {
        const auto next = [&]() -> xcb_generic_event_t * {
            if (xcb_generic_event_t *queued = xcb_poll_for_queued_event(c_))
                return queued;
            return std::exchange(readSocket, false) ? xcb_poll_for_event(c_) : nullptr;
        };
        unsigned news = 0;
        while (auto event = reply(next())) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_GE_GENERIC && presentOpcode_
                && reinterpret_cast<const xcb_ge_generic_event_t *>(event.get())->extension
                       == presentOpcode_) {
                const auto *complete =
                    reinterpret_cast<const xcb_present_complete_notify_event_t *>(event.get());
                if (complete->event_type == XCB_PRESENT_EVENT_COMPLETE_NOTIFY) {
                    completions_.push_back(*complete);
                    news |= ServerNews::Frames;
                }
            } else if (damageEvents_ && type == damageEvents_ + XCB_DAMAGE_NOTIFY) {
                // Told before the server had the look's request, it is a change the look
                // already saw: the compositor's painting after the last flash, which would have
                // the next flash look again at once.
                if (int32_t(event->full_sequence - lookedAt_) >= 0) {
                    changedSinceLook_ = true;
                    news |= ServerNews::Screen;
                }
            } else if (type == XCB_CLIENT_MESSAGE && frameDrawn_) {
                const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event.get());
                if (message->format == 32
                    && (message->type == frameDrawn_ || message->type == frameTimings_)) {
                    frameMessages_.push_back(*message);
                    news |= ServerNews::Frames;
                }
            }
            // Errors of requests without replies are of no use to anyone here.
        }
        return news;
    }

    xcb_connection_t *c_;
    const xcb_screen_t *screen_ = nullptr;
    uint8_t presentOpcode_ = 0;
    uint8_t xfixesEvents_ = 0;
    uint8_t damageEvents_ = 0;
    xcb_damage_damage_t damage_ = 0;
    bool changedSinceLook_ = true;
    // The request of the last look that changes are reported from.
    uint32_t lookedAt_ = 0;
    xcb_pixmap_t strip_ = 0;
    xcb_gcontext_t stripGc_ = 0;
    uint16_t stripWidth_ = 0;
    std::deque<xcb_present_complete_notify_event_t> completions_;
    bool hasSync_ = false;
    xcb_atom_t frameDrawn_ = XCB_ATOM_NONE;
    xcb_atom_t frameTimings_ = XCB_ATOM_NONE;
    std::deque<xcb_client_message_event_t> frameMessages_;
    struct Renotify {
        xcb_window_t window;
        uint64_t count;
        Clock::time_point at;
    };
    std::optional<Renotify> renotify_;
};

// An empty input region: the pointer keeps the cursor of the window below, and a click goes
// there.
void letPointerThrough(FlashConnection &own, xcb_window_t window)
{
    if (!own.hasXfixes())
        return;
    xcb_connection_t *c = own.c();
    const xcb_xfixes_region_t none = xcb_generate_id(c);
    xcb_xfixes_create_region(c, none, 0, nullptr);
    constexpr uint8_t InputShape = 2;
    xcb_xfixes_set_window_shape_region(c, window, InputShape, 0, 0, none);
    xcb_xfixes_destroy_region(c, none);
}

} // namespace

void roundTrip()
{
    if (xcb_connection_t *c = connection())
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void flashRoundTrip()
{
    if (FlashConnection *own = FlashConnection::get())
        own->roundTrip();
}

bool takeOver(unsigned long window)
{
    xcb_connection_t *qt = connection();
    FlashConnection *own = FlashConnection::get();
    if (!qt || !own)
        return false;
    // The round trip on Qt's connection also has the window made before the other connection
    // names it.
    auto attributes = reply(
        xcb_get_window_attributes_reply(qt, xcb_get_window_attributes(qt, xcb_window_t(window)), nullptr));
    if (!attributes)
        return false;
    own->qtEvents[xcb_window_t(window)] = attributes->your_event_mask;
    const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(qt, xcb_window_t(window), XCB_CW_EVENT_MASK, &none);
    xcb_flush(qt);
    return true;
}

void handBack(unsigned long window)
{
    xcb_connection_t *qt = connection();
    FlashConnection *own = FlashConnection::existing();
    const auto taken = own ? own->qtEvents.find(xcb_window_t(window)) : decltype(own->qtEvents)::iterator();
    if (!qt || !own || taken == own->qtEvents.end())
        return;
    // What the flash's connection asked for is done before Qt goes on with the window.
    own->roundTrip();
    const uint32_t events = taken->second;
    own->qtEvents.erase(taken);
    xcb_change_window_attributes(qt, xcb_window_t(window), XCB_CW_EVENT_MASK, &events);
}

void takeServerNews()
{
    if (FlashConnection *own = FlashConnection::get())
        own->takeNews();
}

bool waitForServer(std::chrono::steady_clock::time_point until, unsigned news)
{
    FlashConnection *own = FlashConnection::get();
    return own && own->wait(until, news);
}

bool watchScreen()
{
    FlashConnection *own = FlashConnection::get();
    return own && own->watchScreen();
}

bool screenChangedSinceLook()
{
    FlashConnection *own = FlashConnection::get();
    return !own || own->changedSinceLook();
}

void keepContentWhenCovered(unsigned long window)
{
    if (FlashConnection *own = FlashConnection::get()) {
        const uint32_t whenMapped = XCB_BACKING_STORE_WHEN_MAPPED;
        xcb_change_window_attributes(own->c(), xcb_window_t(window), XCB_CW_BACKING_STORE, &whenMapped);
        xcb_flush(own->c());
    }
}

void setBlackBackground(unsigned long window)
{
    FlashConnection *own = FlashConnection::get();
    if (!own)
        return;
    const uint32_t black = own->screen()->black_pixel;
    xcb_change_window_attributes(own->c(), xcb_window_t(window), XCB_CW_BACK_PIXEL, &black);
}

ServerPicture::ServerPicture(const QImage &image)
{
    FlashConnection *own = FlashConnection::get();
    if (!own)
        return;
    xcb_connection_t *c = own->c();
    const xcb_screen_t *screen = own->screen();
    // 32-bit pixels, least significant byte first, as Format_RGB32 holds them on a PC.
    if (screen->root_depth != 24 || image.format() != QImage::Format_RGB32 || image.isNull()
        || xcb_get_setup(c)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return;
    pixmap_ = xcb_generate_id(c);
    xcb_create_pixmap(c, 24, pixmap_, screen->root, uint16_t(image.width()), uint16_t(image.height()));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap_, 0, nullptr);
    // In bands that fit in a request of the core protocol's largest size (256 KiB).
    const int rows = std::max(1, int(256 * 1024 / 2 / image.bytesPerLine()));
    for (int y = 0; y < image.height(); y += rows) {
        const int band = std::min(rows, image.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_, gc, uint16_t(image.width()), uint16_t(band), 0,
                      int16_t(y), 0, 24, uint32_t(band * image.bytesPerLine()), image.constScanLine(y));
    }
    xcb_free_gc(c, gc);
}

ServerPicture &ServerPicture::operator=(ServerPicture &&other) noexcept
{
    std::swap(pixmap_, other.pixmap_);
    return *this;
}

ServerPicture::~ServerPicture()
{
    if (FlashConnection *own = FlashConnection::existing(); own && pixmap_)
        xcb_free_pixmap(own->c(), pixmap_);
}

void ServerPicture::setAsBackground(unsigned long window) const
{
    if (FlashConnection *own = FlashConnection::get(); own && pixmap_)
        xcb_change_window_attributes(own->c(), xcb_window_t(window), XCB_CW_BACK_PIXMAP, &pixmap_);
}

FrameClock::FrameClock(unsigned long window)
{
    FlashConnection *own = FlashConnection::get();
    if (!own || !own->hasPresent())
        return;
    xcb_connection_t *c = own->c();
    window_ = xcb_window_t(window);
    eventContext_ = xcb_generate_id(c);
    xcb_present_select_input(c, eventContext_, window_, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
    selected_ = true;
}

FrameClock::FrameClock(FrameClock &&other) noexcept
    : window_(other.window_), eventContext_(other.eventContext_), serial_(other.serial_),
      asked_(other.asked_), selected_(std::exchange(other.selected_, false))
{
}

FrameClock &FrameClock::operator=(FrameClock &&other) noexcept
{
    std::swap(window_, other.window_);
    std::swap(eventContext_, other.eventContext_);
    std::swap(serial_, other.serial_);
    std::swap(asked_, other.asked_);
    std::swap(selected_, other.selected_);
    return *this;
}

FrameClock::~FrameClock()
{
    if (FlashConnection *own = FlashConnection::existing(); own && selected_)
        xcb_present_select_input(own->c(), eventContext_, window_, 0);
}

bool FrameClock::mapPresenting(QPoint at, const ServerPicture &picture)
{
    FlashConnection *own = FlashConnection::get();
    if (!own || !selected_ || picture.isNull())
        return false;
    xcb_connection_t *c = own->c();
    const uint32_t none = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(c, window_, XCB_CW_BACK_PIXMAP, &none);
    raiseAndMap(c, window_, at);
    xcb_present_pixmap(c, window_, picture.pixmap_, ++serial_, XCB_NONE, XCB_NONE, 0, 0, XCB_NONE, XCB_NONE,
                       XCB_NONE, XCB_PRESENT_OPTION_NONE, 0, 0, 0, 0, nullptr);
    // In one go, so that the server has both before it next shows the window.
    xcb_flush(c);
    return true;
}

void FrameClock::notifyAt(uint64_t count)
{
    if (FlashConnection *own = FlashConnection::get(); own && selected_) {
        asked_ = count;
        xcb_present_notify_msc(own->c(), window_, 0, count, 0, 0);
        xcb_flush(own->c());
    }
}

void FrameClock::notifyNext()
{
    // A target already past is met by the next frame whose count the divisor divides. Sent with
    // the next round trip or wait.
    if (FlashConnection *own = FlashConnection::get(); own && selected_) {
        asked_ = 0;
        xcb_present_notify_msc(own->c(), window_, 0, 0, 1, 0);
    }
}

std::optional<FrameClock::Frame> FrameClock::nextFrame()
{
    FlashConnection *own = FlashConnection::get();
    if (!own || !selected_)
        return std::nullopt;
    while (const auto complete = own->nextCompletion(eventContext_)) {
        // No time (0) where the server could not tell one.
        if (complete->ust == 0)
            continue;
        const bool presented = complete->kind == XCB_PRESENT_COMPLETE_KIND_PIXMAP;
        if (presented && complete->serial != serial_)
            continue;
        // A server without a screen of its own (Xvfb) counts frames on a timer of whole
        // milliseconds, which may go off up to one early: it then reports the frame before the
        // one asked for, at the time it went off, which is no frame's. Asked again a
        // millisecond later, as asking at once would be answered at once.
        if (!presented && complete->msc < asked_) {
            own->notifyLater(window_, asked_, Clock::now() + std::chrono::milliseconds(1));
            continue;
        }
        // On the monotonic clock, which steady_clock reads too.
        const auto shown = Clock::time_point(
            std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(complete->ust)));
        return Frame{complete->msc, shown, presented};
    }
    return std::nullopt;
}

DrawnFrames::DrawnFrames(unsigned long window)
{
    FlashConnection *own = FlashConnection::get();
    if (!own || !own->hasSync())
        return;
    xcb_connection_t *c = own->c();
    const xcb_screen_t *screen = own->screen();
    // Named by a compositor that sends them: where none has, none will.
    const xcb_atom_t drawn = xcb::existingAtom(c, "_NET_WM_FRAME_DRAWN");
    const xcb_atom_t timings = xcb::existingAtom(c, "_NET_WM_FRAME_TIMINGS");
    const auto geometry =
        reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(window)), nullptr));
    if (drawn == XCB_ATOM_NONE || timings == XCB_ATOM_NONE || !geometry || geometry->width == 0)
        return;
    window_ = xcb_window_t(window);
    drawnAtom_ = drawn;
    place_ = QPoint(geometry->x, geometry->y);
    own->keepFrameMessages(drawn, timings);
    holder_ = xcb_generate_id(c);
    // No window manager's, and no background of its own: the window inside covers it all.
    const uint32_t values[] = {1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, holder_, screen->root, int16_t(place_.x()),
                      int16_t(place_.y()), geometry->width, geometry->height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT, values);
    // As the window itself says: a utility window that takes no input (a compositor gives
    // the focus to any other unmanaged window), and it lets the pointer through.
    const xcb_atom_t utility = xcb::atom(c, "_NET_WM_WINDOW_TYPE_UTILITY");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, holder_, xcb::atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                        32, 1, &utility);
    const uint32_t noInput[9] = {1, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, holder_, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9,
                        noInput);
    letPointerThrough(*own, holder_);
    // The basic counter, which the protocol names first, and the extended one, whose even
    // values the compositor answers with the frame that painted the window.
    for (uint32_t &counter : counters_) {
        counter = xcb_generate_id(c);
        xcb_sync_create_counter(c, counter, xcb_sync_int64_t{0, 0});
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, holder_, xcb::atom(c, "_NET_WM_SYNC_REQUEST_COUNTER"),
                        XCB_ATOM_CARDINAL, 32, 2, counters_);
    const xcb_atom_t syncRequest = xcb::atom(c, "_NET_WM_SYNC_REQUEST");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, holder_, xcb::atom(c, "WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1,
                        &syncRequest);
    // Mapped inside it for good: it shows whenever the holder is mapped.
    xcb_reparent_window(c, window_, holder_, 0, 0);
    xcb_map_window(c, window_);
    xcb_flush(c);
}

DrawnFrames::~DrawnFrames()
{
    FlashConnection *own = FlashConnection::existing();
    if (!own || !holder_)
        return;
    xcb_connection_t *c = own->c();
    // Unmapped first: a mapped window is mapped again where it is put.
    xcb_unmap_window(c, window_);
    xcb_reparent_window(c, window_, own->screen()->root, int16_t(place_.x()), int16_t(place_.y()));
    xcb_destroy_window(c, holder_);
    for (const uint32_t counter : counters_)
        xcb_sync_destroy_counter(c, counter);
    own->keepFrameMessages(XCB_ATOM_NONE, XCB_ATOM_NONE);
    xcb_flush(c);
}

void DrawnFrames::askNext()
{
    if (FlashConnection *own = FlashConnection::get(); own && holder_) {
        value_ += 2;
        xcb_sync_set_counter(own->c(), counters_[1], xcb_sync_int64_t{0, value_});
        xcb_flush(own->c());
    }
}

std::optional<DrawnFrames::Clock::time_point> DrawnFrames::nextDrawn()
{
    FlashConnection *own = FlashConnection::get();
    if (!own || !holder_)
        return std::nullopt;
    while (const auto message = own->nextFrameMessage()) {
        if (message->window != holder_)
            continue;
        const uint32_t *data = message->data.data32;
        // In microseconds of the X server's time, which XWayland and Xorg take from the monotonic
        // clock, as steady_clock does.
        if (message->type != drawnAtom_) {
            if (data[3] != 0)
                interval_ = std::chrono::microseconds(data[3]);
            offset_ = std::chrono::microseconds(int32_t(data[2]));
            continue;
        }
        // The first frame after a map is told for the counter's value then.
        if (data[0] != value_)
            continue;
        // Shown as the last frame told of was, after it was drawn.
        return Clock::time_point(std::chrono::microseconds((uint64_t(data[3]) << 32) | data[2])) + offset_;
    }
    return std::nullopt;
}

bool mapAbove(unsigned long window, QPoint at)
{
    FlashConnection *own = FlashConnection::get();
    if (!own)
        return false;
    // Sent with the round trip that waits for it.
    raiseAndMap(own->c(), xcb_window_t(window), at);
    return true;
}

ScreenMark::~ScreenMark()
{
    if (FlashConnection *own = FlashConnection::existing(); own && window_) {
        xcb_destroy_window(own->c(), window_);
        xcb_flush(own->c());
    }
}

bool ScreenMark::show(QPoint at, QRgb colour)
{
    FlashConnection *own = FlashConnection::get();
    if (!own)
        return false;
    xcb_connection_t *c = own->c();
    // Depth 24, as the screen is read back: red, green and blue in the pixel as in QRgb.
    const uint32_t pixel = colour & 0xffffffu;
    if (!window_) {
        window_ = xcb_generate_id(c);
        // No window manager's, and above every other window once raised.
        const uint32_t values[] = {pixel, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, own->screen()->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, own->screen()->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        letPointerThrough(*own, window_);
    } else {
        xcb_change_window_attributes(c, window_, XCB_CW_BACK_PIXEL, &pixel);
    }
    raiseAndMap(c, window_, at);
    return true;
}

void ScreenMark::hide()
{
    if (FlashConnection *own = FlashConnection::existing(); own && window_) {
        xcb_unmap_window(own->c(), window_);
        xcb_flush(own->c());
    }
}

void takeDown(unsigned long window, bool clear, std::optional<QPoint> movedOffFrom)
{
    if (FlashConnection *own = FlashConnection::get()) {
        xcb_connection_t *c = own->c();
        if (clear) {
            setBlackBackground(window);
            xcb_clear_area(c, 0, xcb_window_t(window), 0, 0, 0, 0);
        }
        constexpr uint16_t place = XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
        if (movedOffFrom) {
            // Weston 10 goes on showing an unmapped XWayland window for a second or more, until
            // something else makes it paint there; moved off the screen first, the window is gone
            // from its next frames. Elsewhere the move shows nothing that the unmap would not.
            const int32_t far[] = {-10000, -10000};
            xcb_configure_window(c, xcb_window_t(window), place, far);
        }
        xcb_unmap_window(c, xcb_window_t(window));
        // Back where it was, unmapped: the toolkit takes the window's place from the server's
        // reports, and would put the next flash off the screen.
        if (movedOffFrom) {
            const uint32_t back[] = {uint32_t(movedOffFrom->x()), uint32_t(movedOffFrom->y())};
            xcb_configure_window(c, xcb_window_t(window), place, back);
        }
        xcb_flush(c);
    }
}

// Qt reads every event of its connection anyway, and hands each to the application's filters
// before its own handling: a compositor's coming or going, once in its lifetime, wakes nothing
// that would not have woken. On the flash's connection it had to be read from the socket at
// every flash, as nothing reads that socket between flashes.
class CompositorSelection::Watch : public QAbstractNativeEventFilter {
public:
    Watch(xcb_atom_t selection, uint8_t notifyType, bool owned)
        : selection_(selection), notifyType_(notifyType), owned_(owned)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    Watch(const Watch &) = delete;
    ~Watch() override
    {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    bool owned() const { return owned_; }

    // Made only on Qt's X11 platform, whose native events are all xcb's: the type of event is
    // looked at first, which costs less than the name.
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) == notifyType_ && eventType == "xcb_generic_event_t") {
            const auto *notify = static_cast<const xcb_xfixes_selection_notify_event_t *>(message);
            if (notify->selection == selection_)
                owned_ = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER
                         && notify->owner != XCB_WINDOW_NONE;
        }
        // Qt's own handling goes on.
        return false;
    }

private:
    xcb_atom_t selection_;
    uint8_t notifyType_;
    bool owned_;
};

CompositorSelection::CompositorSelection() = default;

CompositorSelection::~CompositorSelection() = default;

bool CompositorSelection::running()
{
    if (watch_)
        return watch_->owned();
    xcb_connection_t *c = connection();
    const xcb_screen_t *screen = defaultScreenOf(c);
    if (!screen)
        return false;
    // Made when missing: a name of the window system's own, which no compositor may have
    // claimed yet.
    if (atom_ == XCB_ATOM_NONE) {
        atom_ = xcb::atom(c, "_NET_WM_CM_S" + std::to_string(defaultScreen()));
        if (atom_ == XCB_ATOM_NONE)
            return false;
    }
    // The version Qt asks for, which the server keeps for the connection: a lower one would
    // take from Qt what it asked for.
    const auto *xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    const auto version = xfixes && xfixes->present
                             ? xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION)
                             : xcb_xfixes_query_version_cookie_t{0};
    if (version.sequence)
        xcb_xfixes_select_selection_input(c, screen->root, atom_,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // Asked after the watch began, so that no change falls in between; every change the server
    // told of before this answer is in it, so that handling those after it leaves the same.
    // Where the server cannot tell, asked at every flash, over the flash's connection, whose
    // answers wake no thread of Qt's.
    const FlashConnection *own = version.sequence ? nullptr : FlashConnection::get();
    xcb_connection_t *asked = own ? own->c() : c;
    auto owner = reply(xcb_get_selection_owner_reply(asked, xcb_get_selection_owner(asked, atom_), nullptr));
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    if (version.sequence && reply(xcb_xfixes_query_version_reply(c, version, nullptr)))
        watch_ =
            std::make_unique<Watch>(atom_, uint8_t(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY), owned);
    return owned;
}

ScreenLook::ScreenLook(const std::vector<QPoint> &points, bool copied)
{
    FlashConnection *own = FlashConnection::get();
    if (!own)
        return;
    xcb_connection_t *c = own->c();
    const xcb_screen_t *screen = own->screen();
    own->lookingNow();
    sent_ = true;
    const auto strip = copied && points.size() <= 4096 ? own->strip(uint16_t(points.size())) : std::nullopt;
    if (strip) {
        // One answer, not one for each point: the server sends those one by one as it reads
        // them, and every one woke the thread waiting for the last. What the copies hold is
        // asked for by colours().
        for (std::size_t i = 0; i < points.size(); ++i)
            xcb_copy_area(c, screen->root, strip->first, strip->second, int16_t(points[i].x()),
                          int16_t(points[i].y()), int16_t(i), 0, 1, 1);
        strip_ = strip->first;
        copied_ = points.size();
        return;
    }
    asked_.reserve(points.size());
    for (const QPoint &p : points)
        asked_.push_back(xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(p.x()),
                                       int16_t(p.y()), 1, 1, ~0u)
                             .sequence);
}

ScreenLook::~ScreenLook()
{
    // Answers nobody took are let go as they come.
    if (FlashConnection *own = FlashConnection::existing())
        for (const unsigned sequence : asked_)
            xcb_discard_reply(own->c(), sequence);
}

std::optional<std::vector<QRgb>> ScreenLook::colours()
{
    FlashConnection *own = FlashConnection::get();
    const std::vector<unsigned> asked = std::exchange(asked_, {});
    if (!own || !sent_)
        return std::nullopt;
    xcb_connection_t *c = own->c();
    std::vector<QRgb> colours;
    if (copied_) {
        // Asked for now: the answer also tells that every request sent before it is done.
        const uint32_t strip = std::exchange(strip_, 0);
        if (!strip)
            return std::nullopt;
        auto image = reply(xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, strip, 0, 0, uint16_t(copied_), 1, ~0u), nullptr));
        if (!image || image->depth != 24 || xcb_get_image_data_length(image.get()) < int(4 * copied_)
            || xcb_get_setup(c)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
            return std::nullopt;
        const uint8_t *pixel = xcb_get_image_data(image.get());
        for (std::size_t i = 0; i < copied_; ++i, pixel += 4)
            colours.push_back(qRgb(pixel[2], pixel[1], pixel[0]));
        return colours;
    }
    bool complete = true;
    for (const unsigned sequence : asked) {
        auto image = reply(xcb_get_image_reply(c, xcb_get_image_cookie_t{sequence}, nullptr));
        // Depth 24 in 32-bit pixels, least significant byte first: what every X server on a PC
        // gives. Any other layout reads as unconfirmed, never as a match.
        if (!image || image->depth != 24 || xcb_get_image_data_length(image.get()) < 4
            || xcb_get_setup(c)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
            complete = false;
            continue;
        }
        const uint8_t *pixel = xcb_get_image_data(image.get());
        colours.push_back(qRgb(pixel[2], pixel[1], pixel[0]));
    }
    if (!complete)
        return std::nullopt;
    return colours;
}

std::optional<std::vector<QRgb>> screenPixels(const std::vector<QPoint> &points, bool copied)
{
    return ScreenLook(points, copied).colours();
}

bool scannedOutAt(QPoint at)
{
    xcb_connection_t *c = connection();
    const xcb_screen_t *screen = defaultScreenOf(c);
    const xcb_query_extension_reply_t *extension =
        screen ? xcb_get_extension_data(c, &xcb_randr_id) : nullptr;
    if (!extension || !extension->present)
        return false;
    // The current configuration, without probing the outputs again, is RandR 1.3's.
    const auto version = reply(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 3), nullptr));
    if (!version || (version->major_version == 1 && version->minor_version < 3))
        return false;
    const auto resources = reply(xcb_randr_get_screen_resources_current_reply(
        c, xcb_randr_get_screen_resources_current(c, screen->root), nullptr));
    if (!resources)
        return false;
    const xcb_randr_crtc_t *crtcs = xcb_randr_get_screen_resources_current_crtcs(resources.get());
    const xcb_randr_mode_info_t *modes = xcb_randr_get_screen_resources_current_modes(resources.get());
    const int modeCount = xcb_randr_get_screen_resources_current_modes_length(resources.get());
    for (int i = 0; i < xcb_randr_get_screen_resources_current_crtcs_length(resources.get()); ++i) {
        const auto crtc = reply(xcb_randr_get_crtc_info_reply(
            c, xcb_randr_get_crtc_info(c, crtcs[i], resources->config_timestamp), nullptr));
        if (!crtc || crtc->mode == XCB_NONE || at.x() < crtc->x || at.y() < crtc->y
            || at.x() >= crtc->x + crtc->width || at.y() >= crtc->y + crtc->height)
            continue;
        const auto *mode = std::find_if(modes, modes + modeCount,
                                        [&](const xcb_randr_mode_info_t &m) { return m.id == crtc->mode; });
        if (mode != modes + modeCount && mode->dot_clock != 0 && mode->htotal != 0 && mode->vtotal != 0)
            return true;
    }
    return false;
}

bool displayReachable()
{
    // A screen the display does not have passes the connection and crashes Qt's X11 plug-in.
    int screen = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screen);
    const bool reachable =
        !xcb_connection_has_error(c) && screen >= 0 && screen < xcb_setup_roots_length(xcb_get_setup(c));
    xcb_disconnect(c);
    return reachable;
}

} // namespace kuvo::x11

#include "x11.moc"
