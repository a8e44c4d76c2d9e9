#include "x11.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>

#include "xcb.h"

#include <xcb/present.h>
#include <xcb/randr.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace kuvo::xcb {

xcb_connection_t *connection()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t existingAtom(xcb_connection_t *c, std::string_view name)
{
    // The protocol's atom names, far below the 64 KiB a request can name.
    const auto r = reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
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

// A connection of our own, for reading the screen back: its replies are read by the thread that
// asks, where on Qt's connection each one passes through Qt's X reader thread, which wakes both
// threads for every look (a flash looks every millisecond while a compositor puts it up). Fit
// only for requests whose order with Qt's own does not matter: a look answered before the next
// request is sent is in order with everything before and after it. One for the application's
// lifetime, made at the first look.
class ReadingConnection : public QObject {
    Q_OBJECT
public:
    explicit ReadingConnection(QObject *parent) : QObject(parent), c_(xcb_connect(nullptr, nullptr)) {}
    ReadingConnection(const ReadingConnection &) = delete;
    ~ReadingConnection() override { xcb_disconnect(c_); }

    // Qt's connection where no connection of our own can be had; null off X11.
    static xcb_connection_t *get()
    {
        xcb_connection_t *qt = connection();
        if (!qt)
            return nullptr;
        QCoreApplication *app = QCoreApplication::instance();
        auto *own = app->findChild<ReadingConnection *>(QString(), Qt::FindDirectChildrenOnly);
        if (!own)
            own = new ReadingConnection(app);
        return xcb_connection_has_error(own->c_) ? qt : own->c_;
    }

private:
    xcb_connection_t *c_;
};

} // namespace

void roundTrip()
{
    if (xcb_connection_t *c = connection())
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void setBlackBackground(unsigned long window)
{
    xcb_connection_t *c = connection();
    const xcb_screen_t *screen = defaultScreenOf(c);
    if (!screen)
        return;
    const uint32_t black = screen->black_pixel;
    xcb_change_window_attributes(c, xcb_window_t(window), XCB_CW_BACK_PIXEL, &black);
}

ServerPicture::ServerPicture(const QImage &image)
{
    xcb_connection_t *c = connection();
    const xcb_screen_t *screen = defaultScreenOf(c);
    // 32-bit pixels, least significant byte first, as Format_RGB32 holds them on a PC.
    if (!screen || screen->root_depth != 24 || image.format() != QImage::Format_RGB32 || image.isNull()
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
    if (xcb_connection_t *c = connection(); c && pixmap_)
        xcb_free_pixmap(c, pixmap_);
}

void ServerPicture::setAsBackground(unsigned long window) const
{
    if (xcb_connection_t *c = connection(); c && pixmap_)
        xcb_change_window_attributes(c, xcb_window_t(window), XCB_CW_BACK_PIXMAP, &pixmap_);
}

FrameClock::FrameClock(unsigned long window)
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_present_id);
    if (!extension || !extension->present
        || !reply(xcb_present_query_version_reply(c, xcb_present_query_version(c, 1, 0), nullptr)))
        return;
    window_ = xcb_window_t(window);
    eventContext_ = xcb_generate_id(c);
    events_ = xcb_register_for_special_xge(c, &xcb_present_id, eventContext_, nullptr);
    xcb_present_select_input(c, eventContext_, window_, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
}

FrameClock::FrameClock(FrameClock &&other) noexcept
    : window_(other.window_), eventContext_(other.eventContext_), serial_(other.serial_),
      events_(std::exchange(other.events_, nullptr))
{
}

FrameClock &FrameClock::operator=(FrameClock &&other) noexcept
{
    std::swap(window_, other.window_);
    std::swap(eventContext_, other.eventContext_);
    std::swap(serial_, other.serial_);
    std::swap(events_, other.events_);
    return *this;
}

FrameClock::~FrameClock()
{
    if (xcb_connection_t *c = connection(); c && events_) {
        xcb_present_select_input(c, eventContext_, window_, 0);
        xcb_unregister_for_special_event(c, events_);
    }
}

bool FrameClock::mapPresenting(QPoint at, const ServerPicture &picture)
{
    xcb_connection_t *c = connection();
    if (!c || !events_ || picture.isNull())
        return false;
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
    if (xcb_connection_t *c = connection(); c && events_) {
        xcb_present_notify_msc(c, window_, 0, count, 0, 0);
        xcb_flush(c);
    }
}

void FrameClock::notifyNext()
{
    // A target already past is met by the next frame whose count the divisor divides.
    if (xcb_connection_t *c = connection(); c && events_) {
        xcb_present_notify_msc(c, window_, 0, 0, 1, 0);
        xcb_flush(c);
    }
}

std::optional<FrameClock::Frame> FrameClock::nextFrame()
{
    xcb_connection_t *c = connection();
    if (!c || !events_)
        return std::nullopt;
    // Events of the connection are read into the queues only by a reader: Qt's reads them as
    // they come, and this reads what is waiting when nothing has yet.
    while (auto event = reply(xcb_poll_for_special_event(c, events_))) {
        const auto *complete = reinterpret_cast<const xcb_present_complete_notify_event_t *>(event.get());
        // No time (0) where the server could not tell one.
        if (complete->event_type != XCB_PRESENT_EVENT_COMPLETE_NOTIFY || complete->ust == 0)
            continue;
        const bool presented = complete->kind == XCB_PRESENT_COMPLETE_KIND_PIXMAP;
        if (presented && complete->serial != serial_)
            continue;
        // On the monotonic clock, which steady_clock reads too.
        const auto shown = Clock::time_point(
            std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(complete->ust)));
        return Frame{complete->msc, shown, presented};
    }
    return std::nullopt;
}

bool mapAbove(unsigned long window, QPoint at)
{
    xcb_connection_t *c = connection();
    if (!c)
        return false;
    raiseAndMap(c, xcb_window_t(window), at);
    xcb_flush(c);
    return true;
}

void takeDown(unsigned long window, bool clear)
{
    if (xcb_connection_t *c = connection()) {
        if (clear) {
            setBlackBackground(window);
            xcb_clear_area(c, 0, xcb_window_t(window), 0, 0, 0, 0);
        }
        xcb_unmap_window(c, xcb_window_t(window));
        xcb_flush(c);
    }
}

bool CompositorSelection::running()
{
    xcb_connection_t *c = connection();
    if (!c)
        return false;
    // Made when missing: a name of the window system's own, which no compositor may have
    // claimed yet.
    if (atom_ == XCB_ATOM_NONE) {
        const std::string name = "_NET_WM_CM_S" + std::to_string(defaultScreen());
        auto r = reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.data()), nullptr));
        if (!r)
            return false;
        atom_ = r->atom;
    }
    auto owner = reply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom_), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

std::optional<std::vector<QRgb>> screenPixels(const std::vector<QPoint> &points)
{
    xcb_connection_t *c = ReadingConnection::get();
    const xcb_screen_t *screen = defaultScreenOf(c);
    if (!screen)
        return std::nullopt;
    std::vector<xcb_get_image_cookie_t> cookies;
    cookies.reserve(points.size());
    for (const QPoint &p : points)
        cookies.push_back(xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(p.x()),
                                        int16_t(p.y()), 1, 1, ~0u));
    std::vector<QRgb> colours;
    bool complete = true;
    for (const auto cookie : cookies) {
        auto image = reply(xcb_get_image_reply(c, cookie, nullptr));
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
