// Watches a program from the outside, with no code of the program: an X client of its own
// learns when a window of a given caption is mapped and unmapped, and the screen's pixels,
// read every 0.2 ms straight from Xvfb's memory-mapped frame buffer (Xvfb -fbdir), tell when
// its content (blue on black) is on the screen. Reading the pixels through the X server
// instead would wait behind every other client's requests: milliseconds, right after a map.
//
//   flashprobe flashes FRAMEBUFFER CAPTION COUNT   one line of times per flash, in milliseconds
//   flashprobe launch CAPTION CMD...              starts CMD; the milliseconds until its window maps
//   flashprobe window CAPTION [fullscreen]        a focused window that reports the keys it gets
//   flashprobe owned SELECTION                    succeeds when the selection has an owner
//   flashprobe cursor                             the pointer's cursor as the user sees it, in one line
//   flashprobe close WINDOW                       asks a window to close (WM_DELETE_WINDOW), as its frame
//   would

#include "probing.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using probing::Clock;
using probing::msBetween;
using probing::reply;
using probing::Reply;

struct Display {
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

    Display()
    {
        if (xcb_connection_has_error(c)) {
            std::fprintf(stderr, "flashprobe: cannot open the display\n");
            std::exit(2);
        }
        // The window manager maps each client's frame as a child of the root: that is when a
        // window appears and disappears for the user.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
    }
    ~Display() { xcb_disconnect(c); }

    std::string name(xcb_window_t w) { return probing::windowName(c, w); }

    // The window of this caption at or below `w`, two levels deep (frame, client).
    std::optional<xcb_window_t> find(xcb_window_t w, const std::string &caption, int depth = 2)
    {
        if (name(w) == caption)
            return w;
        if (depth == 0)
            return std::nullopt;
        auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!tree)
            return std::nullopt;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            if (auto found = find(children[i], caption, depth - 1))
                return found;
        return std::nullopt;
    }

    // Waits up to `timeoutMs` for the next event.
    Reply<xcb_generic_event_t> next(int timeoutMs)
    {
        if (xcb_generic_event_t *e = xcb_poll_for_event(c))
            return reply(e);
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, timeoutMs);
        return reply(xcb_poll_for_event(c));
    }
};

struct Rect {
    int16_t x, y;
    uint16_t width, height;
};

// The screen as Xvfb keeps it in an XWD file: a big-endian header, a colour map, then the
// pixels, 32 bits each.
class FrameBuffer {
public:
    explicit FrameBuffer(const char *path)
    {
        const int fd = open(path, O_RDONLY);
        struct stat st {};
        if (fd < 0 || fstat(fd, &st) != 0) {
            std::fprintf(stderr, "flashprobe: cannot open %s\n", path);
            std::exit(2);
        }
        size_ = st.st_size;
        data_ = static_cast<const uint8_t *>(mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd, 0));
        close(fd);
        const uint32_t headerSize = field(0), bitsPerPixel = field(11), colours = field(19);
        stride_ = field(12);
        if (data_ == MAP_FAILED || bitsPerPixel != 32) {
            std::fprintf(stderr, "flashprobe: %s is not a 32-bit frame buffer\n", path);
            std::exit(2);
        }
        pixels_ = data_ + headerSize + colours * 12;
    }
    FrameBuffer(const FrameBuffer &) = delete;
    ~FrameBuffer() { munmap(const_cast<uint8_t *>(data_), size_); }

    // Blue, green, red.
    const uint8_t *pixel(int x, int y) const { return pixels_ + y * stride_ + x * 4; }

private:
    uint32_t field(int i) const
    {
        const uint8_t *p = data_ + 4 * i;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }

    const uint8_t *data_ = nullptr;
    const uint8_t *pixels_ = nullptr;
    size_t size_ = 0;
    uint32_t stride_ = 0;
};

// What the screen shows in the rectangle of the window's text: its text, blue on a dark ground,
// also while a compositor fades it in or out or draws it translucent; or the window's black
// ground without the text; or neither.
enum class Seen { Other, Black, Text };

Seen seen(const FrameBuffer &fb, const Rect &r)
{
    int blue = 0, black = 0;
    for (int y = r.y; y < r.y + r.height; ++y) {
        for (int x = r.x; x < r.x + r.width; ++x) {
            const uint8_t *p = fb.pixel(x, y);
            if (p[0] >= p[1] + 64 && p[0] >= p[2] + 64)
                ++blue;
            else if (p[0] <= 16 && p[1] <= 16 && p[2] <= 16)
                ++black;
        }
    }
    if (blue >= 20)
        return Seen::Text;
    return black >= r.width * r.height * 9 / 10 ? Seen::Black : Seen::Other;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    auto r = reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::optional<xcb_window_t> parentOf(xcb_connection_t *c, xcb_window_t w)
{
    auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
    if (!tree)
        return std::nullopt;
    return tree->parent;
}

xcb_window_t activeWindow(Display &d, xcb_atom_t netActive)
{
    auto r = reply(xcb_get_property_reply(
        d.c, xcb_get_property(d.c, 0, d.screen->root, netActive, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!r || xcb_get_property_value_length(r.get()) < 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(r.get()));
}

// What one showing of the watched window did, as the X events and the pixels tell.
struct Showing {
    std::optional<Clock::time_point> on, off, gone, clientUnmapped;
    std::optional<xcb_translate_coordinates_cookie_t> placeAsked;
    std::optional<std::pair<int, int>> place;
    bool activeChanged = false;
    // The longest time between two looks at the pixels: what the times may be off by.
    double longestGapMs = 0;
    // How long the screen showed the window's black ground without its text, before the text
    // came and after it went.
    double blackBeforeMs = 0, blackAfterMs = 0;
};

// A band through the middle of a window, where centred text stands, clear of any border or
// caption the window draws itself.
Rect band(int x, int y, int width, int height)
{
    const int bandWidth = std::min(width, 300);
    const int bandHeight = std::min(height, 40);
    return Rect{int16_t(x + (width - bandWidth) / 2), int16_t(y + (height - bandHeight) / 2),
                uint16_t(bandWidth), uint16_t(bandHeight)};
}

// Times every showing of the window, the first one included. Where the window is its own
// frame, its band for the pixels follows from the events that move it, which come before the
// map: right after a map the server is busy for milliseconds, and any request then would delay
// the watching. A framed window's band is read at the map. The window's place is asked for
// without waiting once its content is on the screen, and the active window is read again
// whenever the window manager announces a change: a flash must change neither.
int watchFlashes(const char *frameBuffer, const std::string &caption, int count)
{
    Display d;
    const FrameBuffer fb(frameBuffer);
    std::optional<xcb_window_t> client;
    for (int tries = 0; !client && tries < 2000; ++tries) {
        client = d.find(d.screen->root, caption);
        if (!client)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!client) {
        std::fprintf(stderr, "flashprobe: no window \"%s\"\n", caption.c_str());
        return 1;
    }
    const uint32_t clientMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(d.c, *client, XCB_CW_EVENT_MASK, &clientMask);
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(d.c, d.screen->root, XCB_CW_EVENT_MASK, &rootMask);
    const xcb_atom_t netActive = atom(d.c, "_NET_ACTIVE_WINDOW");
    const xcb_window_t active = activeWindow(d, netActive);
    // An override-redirect window, or one not yet managed, is its own frame; a window manager's
    // frame is the parent it reparents the window into, and taking it down is when the window
    // disappears for the user.
    const xcb_window_t parent = parentOf(d.c, *client).value_or(d.screen->root);
    xcb_window_t frame = parent == d.screen->root ? *client : parent;
    const auto watchFrame = [&](xcb_window_t w) {
        frame = w == d.screen->root ? *client : w;
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(d.c, frame, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(d.c);
    };
    watchFrame(frame);
    std::optional<Rect> rect;
    if (frame == *client) {
        auto geometry = reply(xcb_get_geometry_reply(d.c, xcb_get_geometry(d.c, *client), nullptr));
        if (geometry)
            rect = band(geometry->x, geometry->y, geometry->width, geometry->height);
    }

    std::vector<xcb_get_property_cookie_t> activeAsked;
    Showing showing;
    // Returns true for the client's map.
    const auto handle = [&](const xcb_generic_event_t *e) {
        switch (e->response_type & 0x7f) {
        case XCB_REPARENT_NOTIFY: {
            const auto *reparent = reinterpret_cast<const xcb_reparent_notify_event_t *>(e);
            if (reparent->window == *client) {
                watchFrame(reparent->parent);
                rect.reset();
            }
            return false;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(e);
            // Moved off the screen, the window shows nowhere: its band stays where it stood,
            // which must then show it gone.
            const bool onScreen = configure->x >= 0 && configure->y >= 0
                                  && configure->x + configure->width <= d.screen->width_in_pixels
                                  && configure->y + configure->height <= d.screen->height_in_pixels;
            if (configure->window == *client && frame == *client && onScreen)
                rect = band(configure->x, configure->y, configure->width, configure->height);
            return false;
        }
        case XCB_UNMAP_NOTIFY: {
            const xcb_window_t w = reinterpret_cast<const xcb_unmap_notify_event_t *>(e)->window;
            if (w == frame && !showing.gone)
                showing.gone = Clock::now();
            if (w == *client && !showing.clientUnmapped)
                showing.clientUnmapped = Clock::now();
            return false;
        }
        case XCB_PROPERTY_NOTIFY:
            if (reinterpret_cast<const xcb_property_notify_event_t *>(e)->atom == netActive) {
                activeAsked.push_back(
                    xcb_get_property(d.c, 0, d.screen->root, netActive, XCB_ATOM_WINDOW, 0, 1));
                xcb_flush(d.c);
            }
            return false;
        case XCB_MAP_NOTIFY:
            return reinterpret_cast<const xcb_map_notify_event_t *>(e)->window == *client;
        default:
            return false;
        }
    };

    std::optional<Clock::time_point> previousMap;
    std::printf("# map_to_content_ms visible_ms gone_after_content_ms period_ms blank x y active_changed "
                "longest_gap_ms black_before_ms black_after_ms\n");
    std::fflush(stdout);
    for (int flash = 0; flash < count;) {
        auto e = d.next(1000);
        if (!e || !handle(e.get()))
            continue;
        const Clock::time_point mapped = Clock::now();
        showing = {};
        if (!rect) {
            auto geometry = reply(xcb_get_geometry_reply(d.c, xcb_get_geometry(d.c, *client), nullptr));
            auto origin = reply(xcb_translate_coordinates_reply(
                d.c, xcb_translate_coordinates(d.c, *client, d.screen->root, 0, 0), nullptr));
            if (!geometry || !origin)
                continue;
            rect = band(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        }

        // Until the window is gone, and its content too. A window manager that leaves the frame
        // up (or never had one) is given 30 ms after the client's own unmap. A compositor may
        // show the window's black ground for a while after that: watched until it is gone too,
        // for up to 100 ms.
        Seen last = Seen::Other;
        const auto over = [&] {
            const bool goneOrUnmapped =
                showing.gone || (showing.clientUnmapped && msBetween(*showing.clientUnmapped) > 30);
            const auto end = showing.gone ? showing.gone : showing.clientUnmapped;
            return goneOrUnmapped && (!showing.on || showing.off)
                   && (last != Seen::Black || msBetween(*end) > 100);
        };
        std::optional<Clock::time_point> lastLook;
        while (!over()) {
            last = seen(fb, *rect);
            const bool content = last == Seen::Text;
            const Clock::time_point now = Clock::now();
            if (lastLook) {
                const double gap = msBetween(*lastLook, now);
                showing.longestGapMs = std::max(showing.longestGapMs, gap);
                if (last == Seen::Black)
                    (showing.on ? showing.blackAfterMs : showing.blackBeforeMs) += gap;
            }
            lastLook = now;
            if (content && !showing.on) {
                showing.on = now;
                showing.placeAsked = xcb_translate_coordinates(d.c, *client, d.screen->root, 0, 0);
                xcb_flush(d.c);
            }
            if (!content && showing.on && !showing.off)
                showing.off = now;
            while (auto ev = reply(xcb_poll_for_event(d.c)))
                handle(ev.get());
            const auto end = showing.gone ? showing.gone : showing.clientUnmapped;
            if (end && !showing.on && msBetween(*end) > 50)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!showing.gone)
            showing.gone = showing.clientUnmapped;
        if (showing.placeAsked) {
            if (auto place = reply(xcb_translate_coordinates_reply(d.c, *showing.placeAsked, nullptr)))
                showing.place = std::pair<int, int>(place->dst_x, place->dst_y);
        }
        for (const auto cookie : activeAsked) {
            auto r = reply(xcb_get_property_reply(d.c, cookie, nullptr));
            if (r && xcb_get_property_value_length(r.get()) >= 4
                && *static_cast<const xcb_window_t *>(xcb_get_property_value(r.get())) != active)
                showing.activeChanged = true;
        }
        activeAsked.clear();

        const double period = previousMap ? msBetween(*previousMap, mapped) : -1;
        previousMap = mapped;
        ++flash;
        const int changed = showing.activeChanged ? 1 : 0;
        if (showing.on && showing.place)
            std::printf("%.2f %.2f %.2f %.2f 0 %d %d %d %.2f %.2f %.2f\n", msBetween(mapped, *showing.on),
                        msBetween(*showing.on, *showing.off), msBetween(*showing.off, *showing.gone), period,
                        showing.place->first, showing.place->second, changed, showing.longestGapMs,
                        showing.blackBeforeMs, showing.blackAfterMs);
        else
            std::printf("- - - %.2f 1 - - %d %.2f %.2f -\n", period, changed, showing.longestGapMs,
                        showing.blackBeforeMs);
        std::fflush(stdout);
    }
    return 0;
}

// A window of its own for typing into, as a user's other program: it asks for the focus,
// then reports its focus and every key that reaches it, one line each, until it is killed.
// With `fullscreen` it asks the window manager for the whole screen, as a video, a game or a
// presentation does.
int typeInto(const std::string &caption, bool fullscreen)
{
    Display d;
    const xcb_window_t w = xcb_generate_id(d.c);
    const uint32_t values[] = {d.screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE
                                                          | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(d.c, XCB_COPY_FROM_PARENT, w, d.screen->root, 0, 0, 400, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, d.screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_change_property(d.c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, caption.size(),
                        caption.data());
    // WM_HINTS: input, so that the window manager gives it the focus.
    const uint32_t hints[9] = {1, 1};
    xcb_change_property(d.c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    const xcb_atom_t netActive = atom(d.c, "_NET_ACTIVE_WINDOW");
    if (fullscreen) {
        const xcb_atom_t state = atom(d.c, "_NET_WM_STATE");
        const xcb_atom_t full = atom(d.c, "_NET_WM_STATE_FULLSCREEN");
        xcb_change_property(d.c, XCB_PROP_MODE_REPLACE, w, state, XCB_ATOM_ATOM, 32, 1, &full);
    }
    xcb_map_window(d.c, w);
    xcb_flush(d.c);

    bool focused = false;
    std::optional<Clock::time_point> mapped;
    for (;;) {
        // Asked as a pager would (source 2), which every window manager honours; a window
        // manager that still gives no focus within a second gets it set directly.
        if (mapped && !focused && msBetween(*mapped) > 1000) {
            xcb_set_input_focus(d.c, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
            xcb_flush(d.c);
            mapped = Clock::now();
        }
        auto e = d.next(100);
        if (!e)
            continue;
        switch (e->response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
            if (reinterpret_cast<xcb_map_notify_event_t *>(e.get())->window == w) {
                mapped = Clock::now();
                xcb_client_message_event_t message{};
                message.response_type = XCB_CLIENT_MESSAGE;
                message.format = 32;
                message.window = w;
                message.type = netActive;
                message.data.data32[0] = 2;
                xcb_send_event(d.c, 0, d.screen->root,
                               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                               reinterpret_cast<const char *>(&message));
                xcb_flush(d.c);
            }
            break;
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT: {
            const auto *focus = reinterpret_cast<xcb_focus_in_event_t *>(e.get());
            // A keyboard grab (a window manager's key binding) is not a change of focus.
            if (focus->mode == XCB_NOTIFY_MODE_GRAB || focus->mode == XCB_NOTIFY_MODE_UNGRAB
                || focus->detail == XCB_NOTIFY_DETAIL_INFERIOR)
                break;
            const bool in = (e->response_type & 0x7f) == XCB_FOCUS_IN;
            std::printf(in ? "focused\n" : "focus-out\n");
            focused = focused || in;
            break;
        }
        case XCB_KEY_PRESS:
            std::printf("key %d\n", int(reinterpret_cast<xcb_key_press_event_t *>(e.get())->detail));
            break;
        default:
            break;
        }
        std::fflush(stdout);
    }
}

// Whether a selection has an owner: a compositing manager owns _NET_WM_CM_S<screen>.
int owned(const char *selection)
{
    Display d;
    auto r = reply(
        xcb_get_selection_owner_reply(d.c, xcb_get_selection_owner(d.c, atom(d.c, selection)), nullptr));
    return r && r->owner != XCB_WINDOW_NONE ? 0 : 1;
}

// The cursor the X server shows for the pointer (the one of the window under it), as its size,
// hot spot, a checksum of its pixels and the name it was loaded by from the cursor theme ("-"
// for none): equal lines, the same cursor. Its serial alone would not do: two windows may
// carry equal cursors made apart.
int cursor()
{
    Display d;
    auto version = reply(xcb_xfixes_query_version_reply(d.c, xcb_xfixes_query_version(d.c, 4, 0), nullptr));
    if (!version) {
        std::fprintf(stderr, "flashprobe: no XFixes\n");
        return 1;
    }
    auto image = reply(
        xcb_xfixes_get_cursor_image_and_name_reply(d.c, xcb_xfixes_get_cursor_image_and_name(d.c), nullptr));
    if (!image) {
        std::fprintf(stderr, "flashprobe: no cursor image\n");
        return 1;
    }
    const uint32_t *pixels = xcb_xfixes_get_cursor_image_and_name_cursor_image(image.get());
    uint64_t sum = 1469598103934665603u;
    for (int i = 0; i < xcb_xfixes_get_cursor_image_and_name_cursor_image_length(image.get()); ++i)
        sum = (sum ^ pixels[i]) * 1099511628211u;
    const int nameLength = xcb_xfixes_get_cursor_image_and_name_name_length(image.get());
    std::printf("%dx%d+%d+%d %016llx %.*s\n", image->width, image->height, image->xhot, image->yhot,
                static_cast<unsigned long long>(sum), nameLength ? nameLength : 1,
                nameLength ? xcb_xfixes_get_cursor_image_and_name_name(image.get()) : "-");
    return 0;
}

// The message a window manager sends a window whose close box was clicked, sent straight to
// the window with no window manager in between.
int askToClose(xcb_window_t window)
{
    Display d;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(d.c, "WM_PROTOCOLS");
    message.data.data32[0] = atom(d.c, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_generic_error_t *error =
        xcb_request_check(d.c, xcb_send_event_checked(d.c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                      reinterpret_cast<const char *>(&message)));
    if (!error)
        return 0;
    std::fprintf(stderr, "flashprobe: cannot send to window 0x%x (error %d)\n", unsigned(window),
                 error->error_code);
    std::free(error);
    return 1;
}

int launch(const std::string &caption, char **command)
{
    Display d;
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(command[0], command);
        _exit(127);
    }
    while (msBetween(start) < 20000) {
        auto e = d.next(100);
        if (e && (e->response_type & 0x7f) == XCB_MAP_NOTIFY
            && d.find(reinterpret_cast<xcb_map_notify_event_t *>(e.get())->window, caption)) {
            std::printf("%.2f %d\n", msBetween(start), int(child));
            return 0;
        }
    }
    std::fprintf(stderr, "flashprobe: no window \"%s\" within 20 s\n", caption.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 5 && std::strcmp(argv[1], "flashes") == 0)
        return watchFlashes(argv[2], argv[3], std::atoi(argv[4]));
    if (argc >= 4 && std::strcmp(argv[1], "launch") == 0)
        return launch(argv[2], argv + 3);
    if (argc >= 3 && std::strcmp(argv[1], "owned") == 0)
        return owned(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "window") == 0)
        return typeInto(argv[2], argc >= 4 && std::strcmp(argv[3], "fullscreen") == 0);
    if (argc >= 2 && std::strcmp(argv[1], "cursor") == 0)
        return cursor();
    if (argc >= 3 && std::strcmp(argv[1], "close") == 0)
        return askToClose(xcb_window_t(std::strtoul(argv[2], nullptr, 0)));
    std::fprintf(stderr,
                 "usage: flashprobe flashes FRAMEBUFFER CAPTION COUNT | flashprobe launch CAPTION CMD... "
                 "| flashprobe window CAPTION [fullscreen] | flashprobe owned SELECTION | flashprobe cursor "
                 "| flashprobe close WINDOW\n");
    return 2;
}
