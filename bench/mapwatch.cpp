// Times a window's showings from the X events alone, for an X server whose pixels cannot be
// read (XWayland keeps no frame buffer of its own, and refuses to read the root window): an X
// client of its own learns when the window of a given caption is mapped and unmapped, moved
// onto the screen and off it, and takes a showing as the time it is both mapped and on the
// screen. The first showing is counted like every other.
//
// And the yardstick it is read against: a bare X client that flashes an unmanaged window by
// the clock alone, mapped for DURATION ms from before its map, once a second from the Enter
// key in a main window of its own, named as KUVO names its windows. And a second yardstick that
// times the flash from what the compositor reports instead: it presents the blue picture with
// the X Present extension, whose completion XWayland ties to the compositor's frame, and holds
// it for DURATION ms from that frame's time.
//
//   mapwatch CAPTION COUNT        one line per showing: shown_ms x y width height focus_taken period_ms
//   mapwatch reference DURATION   flashes "fScreen" from Enter in "Quorvane", until it is killed
//   mapwatch present DURATION     the same, timed from the Present completion; on stderr, per
//                                 flash: "complete MS_AFTER_MAP MS_ARRIVED_AFTER_FRAME"
//
// And a third, for where a compositor paints on Present's frames (marco on Xvfb): as soon as
// Present reports a frame it maps the window, and as soon as it reports the frame N on it
// unmaps it, N the whole frames nearest DURATION. Both changes are asked for at the same point
// of a frame, so that the compositor shows them after as long: the window is on the screen for
// N frames to within what the frames themselves keep to.
//
//   mapwatch frames DURATION [LATE]  the same, on the frames, the unmap LATE ms (0 unless given)
//                                 after the report of its frame; on stderr, per flash:
//                                 "frames N MS_BETWEEN_THE_TWO_FRAMES_REPORTED"
//
// And a fourth, on the frames the compositor tells the window of (mutter's _NET_WM_FRAME_DRAWN):
//
//   mapwatch drawn DURATION       the same, the unmap N frames after the frame that showed the
//                                 window, less half a frame; on stderr, per flash: "drawn MAPPED
//                                 FIRST SECOND UNMAP PERIOD", the map on the monotonic clock and
//                                 the rest in ms after it: the first frame drawn, the next, the
//                                 unmap, and the refresh interval

#include "probing.h"

#include <xcb/present.h>
#include <xcb/sync.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <ratio>
#include <string>
#include <thread>
#include <vector>

namespace {

using probing::Clock;
using probing::msBetween;
using probing::reply;
using probing::Reply;

struct Connection {
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    Connection()
    {
        if (xcb_connection_has_error(c)) {
            std::fprintf(stderr, "mapwatch: cannot open the display\n");
            std::exit(2);
        }
    }
    Connection(const Connection &) = delete;
    ~Connection() { xcb_disconnect(c); }
};

// The top-level window (a child of the root) that holds a window of this caption, at most
// one level down (a window manager's frame).
std::optional<xcb_window_t> findTopLevel(xcb_connection_t *c, xcb_window_t root, const std::string &caption)
{
    auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree)
        return std::nullopt;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        if (probing::windowName(c, children[i]) == caption)
            return children[i];
        auto inner = reply(xcb_query_tree_reply(c, xcb_query_tree(c, children[i]), nullptr));
        if (!inner)
            continue;
        const xcb_window_t *grandchildren = xcb_query_tree_children(inner.get());
        for (int j = 0; j < xcb_query_tree_children_length(inner.get()); ++j)
            if (probing::windowName(c, grandchildren[j]) == caption)
                return children[i];
    }
    return std::nullopt;
}

xcb_window_t focusOf(xcb_connection_t *c, xcb_get_input_focus_cookie_t cookie)
{
    auto r = reply(xcb_get_input_focus_reply(c, cookie, nullptr));
    return r ? r->focus : xcb_window_t(XCB_WINDOW_NONE);
}

int watch(const std::string &caption, int count)
{
    const Connection connection;
    xcb_connection_t *c = connection.c;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &rootMask);
    xcb_flush(c);

    // The program creates its window once; until then, every new window may be it.
    std::optional<xcb_window_t> window;
    for (int tries = 0; !window && tries < 2000; ++tries) {
        window = findTopLevel(c, screen->root, caption);
        if (!window)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!window) {
        std::fprintf(stderr, "mapwatch: no window \"%s\"\n", caption.c_str());
        return 1;
    }
    auto attributes =
        reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, *window), nullptr));
    auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, *window), nullptr));
    if (!attributes || !geometry)
        return 1;
    bool mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    int x = geometry->x, y = geometry->y, width = geometry->width, height = geometry->height;
    const auto onScreen = [&] {
        return x < screen->width_in_pixels && y < screen->height_in_pixels && x + width > 0 && y + height > 0;
    };
    if (mapped && onScreen()) {
        std::fprintf(stderr, "mapwatch: \"%s\" is on the screen already\n", caption.c_str());
        return 1;
    }

    std::printf("# shown_ms x y width height focus_taken period_ms\n");
    std::fflush(stdout);
    std::optional<Clock::time_point> shownAt, previous;
    std::vector<xcb_get_input_focus_cookie_t> focusAsked;
    int shownX = 0, shownY = 0;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    for (int showings = 0; showings < count;) {
        Reply<xcb_generic_event_t> e = reply(xcb_poll_for_event(c));
        if (!e) {
            if (xcb_connection_has_error(c))
                return 1;
            poll(&fd, 1, -1);
            continue;
        }
        // The time the event arrived, before anything else is asked of the server.
        const Clock::time_point now = Clock::now();
        switch (e->response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
            if (reinterpret_cast<xcb_map_notify_event_t *>(e.get())->window == *window)
                mapped = true;
            break;
        case XCB_UNMAP_NOTIFY:
            if (reinterpret_cast<xcb_unmap_notify_event_t *>(e.get())->window == *window)
                mapped = false;
            break;
        case XCB_CONFIGURE_NOTIFY: {
            const auto *configure = reinterpret_cast<xcb_configure_notify_event_t *>(e.get());
            if (configure->window == *window) {
                x = configure->x;
                y = configure->y;
                width = configure->width;
                height = configure->height;
            }
            break;
        }
        case XCB_DESTROY_NOTIFY:
        case XCB_REPARENT_NOTIFY: {
            // Qt makes a window anew when its screen goes away, as XWayland's first output may
            // just after the program has started; and a program or a window manager may put the
            // window into another top-level one, or back onto the root: the window of that caption
            // is looked for again.
            const bool destroyed = (e->response_type & 0x7f) == XCB_DESTROY_NOTIFY;
            const auto *moved = reinterpret_cast<const xcb_reparent_notify_event_t *>(e.get());
            if (destroyed ? reinterpret_cast<xcb_destroy_notify_event_t *>(e.get())->window == *window
                          : moved->window == *window || moved->parent == screen->root) {
                mapped = false;
                std::optional<xcb_window_t> found;
                for (int tries = 0; !found && tries < 200; ++tries) {
                    found = findTopLevel(c, screen->root, caption);
                    if (!found)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                if (!found) {
                    std::fprintf(stderr, "mapwatch: \"%s\" was destroyed\n", caption.c_str());
                    return 1;
                }
                window = found;
                auto again =
                    reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, *found), nullptr));
                auto where = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, *found), nullptr));
                if (!again || !where)
                    return 1;
                mapped = again->map_state != XCB_MAP_STATE_UNMAPPED;
                x = where->x, y = where->y, width = where->width, height = where->height;
            }
            break;
        }
        default:
            break;
        }
        const bool shown = mapped && onScreen();
        if (shown && !shownAt) {
            shownAt = now;
            shownX = x;
            shownY = y;
            // Whether the showing takes the keyboard focus: asked now and at its end, read later.
            focusAsked.push_back(xcb_get_input_focus(c));
            xcb_flush(c);
        } else if (!shown && shownAt) {
            focusAsked.push_back(xcb_get_input_focus(c));
            bool focusTaken = false;
            for (const auto cookie : focusAsked)
                focusTaken = focusOf(c, cookie) == window.value_or(XCB_WINDOW_NONE) || focusTaken;
            focusAsked.clear();
            std::printf("%.2f %d %d %d %d %d %.2f\n", msBetween(*shownAt, now), shownX, shownY, width, height,
                        focusTaken ? 1 : 0, previous ? msBetween(*previous, *shownAt) : -1.0);
            std::fflush(stdout);
            previous = shownAt;
            shownAt.reset();
            ++showings;
        }
    }
    return 0;
}

xcb_window_t createWindow(xcb_connection_t *c, const xcb_screen_t *screen, const std::string &caption,
                          uint32_t colour, bool unmanaged, uint32_t events)
{
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {colour, unmanaged ? 1u : 0u, events};
    const int16_t x = int16_t((screen->width_in_pixels - 487) / 2),
                  y = int16_t((screen->height_in_pixels - 245) / 2);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, x, y, 487, 245, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, caption.size(),
                        caption.data());
    return w;
}

// The yardsticks' two windows; a key in the main one starts the flashing.
struct Yardstick {
    xcb_window_t main = 0, flash = 0;
};

Yardstick startYardstick(xcb_connection_t *c, const xcb_screen_t *screen)
{
    const xcb_window_t main =
        createWindow(c, screen, "Quorvane", screen->black_pixel, false, XCB_EVENT_MASK_KEY_PRESS);
    // All blue, where KUVO's text is blue: the X server fills it at the map, with no client
    // painting to wait for.
    const xcb_window_t flash = createWindow(c, screen, "fScreen", 0x0000ff, true, 0);
    // A utility window that takes no input, as KUVO's flash window is: an XWayland compositor
    // gives the focus to any other unmanaged window.
    const auto atom = [c](const char *name) {
        auto r = reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr));
        return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_atom_t utility = atom("_NET_WM_WINDOW_TYPE_UTILITY");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, flash, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                        &utility);
    const uint32_t noInput[9] = {1, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, flash, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9,
                        noInput);
    xcb_map_window(c, main);
    xcb_flush(c);
    return {main, flash};
}

// Any key starts it, as Enter starts KUVO.
bool waitForKey(xcb_connection_t *c)
{
    for (;;) {
        Reply<xcb_generic_event_t> e = reply(xcb_wait_for_event(c));
        if (!e)
            return false;
        if ((e->response_type & 0x7f) == XCB_KEY_PRESS)
            return true;
    }
}

int reference(int duration)
{
    const Connection connection;
    xcb_connection_t *c = connection.c;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t flash = startYardstick(c, screen).flash;
    if (!waitForKey(c))
        return 1;
    for (Clock::time_point next = Clock::now();; next += std::chrono::seconds(1)) {
        std::this_thread::sleep_until(next);
        const Clock::time_point start = Clock::now();
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, flash, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_map_window(c, flash);
        xcb_flush(c);
        std::this_thread::sleep_until(start + std::chrono::milliseconds(duration));
        xcb_unmap_window(c, flash);
        xcb_flush(c);
    }
}

// The Present extension's major opcode, or 0 where the X server has none (said on standard error).
uint8_t presentOpcode(xcb_connection_t *c)
{
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_present_id);
    auto version = reply(xcb_present_query_version_reply(
        c, xcb_present_query_version(c, XCB_PRESENT_MAJOR_VERSION, XCB_PRESENT_MINOR_VERSION), nullptr));
    if (extension && extension->present && version)
        return extension->major_opcode;
    std::fprintf(stderr, "mapwatch: the X server has no Present extension\n");
    return 0;
}

// The first of Present's completions on this connection of this kind (and, for a pixmap, this
// serial), or nothing when the connection fails or the deadline passes first.
Reply<xcb_present_complete_notify_event_t> waitForCompleteNotify(xcb_connection_t *c, uint8_t presentOpcode,
                                                                 uint8_t kind, uint32_t serial,
                                                                 Clock::time_point deadline)
{
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        Reply<xcb_generic_event_t> e = reply(xcb_poll_for_event(c));
        if (!e) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (xcb_connection_has_error(c) || left <= 0)
                return {nullptr, &std::free};
            poll(&fd, 1, int(left));
            continue;
        }
        if ((e->response_type & 0x7f) != XCB_GE_GENERIC)
            continue;
        const auto *ge = reinterpret_cast<const xcb_ge_generic_event_t *>(e.get());
        const auto *complete = reinterpret_cast<const xcb_present_complete_notify_event_t *>(e.get());
        if (ge->extension == presentOpcode && ge->event_type == XCB_PRESENT_EVENT_COMPLETE_NOTIFY
            && complete->kind == kind
            && (kind != XCB_PRESENT_COMPLETE_KIND_PIXMAP || complete->serial == serial))
            return reply(reinterpret_cast<xcb_present_complete_notify_event_t *>(e.release()));
    }
}

// The completion of the presentation of this serial on this window.
Reply<xcb_present_complete_notify_event_t> waitForCompletion(xcb_connection_t *c, uint8_t presentOpcode,
                                                             uint32_t serial, Clock::time_point deadline)
{
    return waitForCompleteNotify(c, presentOpcode, XCB_PRESENT_COMPLETE_KIND_PIXMAP, serial, deadline);
}

int present(int duration)
{
    const Connection connection;
    xcb_connection_t *c = connection.c;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint8_t opcode = presentOpcode(c);
    if (!opcode)
        return 1;
    const xcb_window_t flash = startYardstick(c, screen).flash;
    // No background: the window's picture is the presented one, so that the frame the
    // completion names is the one that shows the blue.
    const uint32_t noBackground = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(c, flash, XCB_CW_BACK_PIXMAP, &noBackground);
    auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, flash), nullptr));
    if (!geometry)
        return 1;
    const xcb_pixmap_t picture = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, picture, flash, geometry->width, geometry->height);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t blue = 0x0000ff;
    xcb_create_gc(c, gc, picture, XCB_GC_FOREGROUND, &blue);
    const xcb_rectangle_t all{0, 0, geometry->width, geometry->height};
    xcb_poly_fill_rectangle(c, picture, gc, 1, &all);
    xcb_present_select_input(c, xcb_generate_id(c), flash, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
    xcb_flush(c);
    if (!waitForKey(c))
        return 1;
    uint32_t serial = 0;
    for (Clock::time_point next = Clock::now();; next += std::chrono::seconds(1)) {
        std::this_thread::sleep_until(next);
        const Clock::time_point mappedAt = Clock::now();
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, flash, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_map_window(c, flash);
        xcb_present_pixmap(c, flash, picture, ++serial, XCB_NONE, XCB_NONE, 0, 0, XCB_NONE, XCB_NONE,
                           XCB_NONE, XCB_PRESENT_OPTION_NONE, 0, 0, 0, 0, nullptr);
        xcb_flush(c);
        const auto complete = waitForCompletion(c, opcode, serial, mappedAt + std::chrono::milliseconds(250));
        const Clock::time_point arrived = Clock::now();
        // The frame's time is the compositor's, on the monotonic clock that steady_clock reads
        // too; one that the server could not tell (0) leaves the arrival.
        Clock::time_point start = arrived;
        if (complete && complete->ust != 0)
            start = Clock::time_point(std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<uint64_t, std::micro>(complete->ust)));
        if (complete)
            std::fprintf(stderr, "complete %.2f %.2f\n", msBetween(mappedAt, start),
                         msBetween(start, arrived));
        else
            std::fprintf(stderr, "complete none\n");
        std::this_thread::sleep_until(start + std::chrono::milliseconds(duration));
        xcb_unmap_window(c, flash);
        xcb_flush(c);
    }
}

// The next report of a frame asked for on this window.
Reply<xcb_present_complete_notify_event_t> waitForFrame(xcb_connection_t *c, uint8_t presentOpcode,
                                                        Clock::time_point deadline)
{
    return waitForCompleteNotify(c, presentOpcode, XCB_PRESENT_COMPLETE_KIND_NOTIFY_MSC, 0, deadline);
}

// The report of frame `count` or a later one, or of the next frame for 0. Xvfb counts frames on a timer of
// whole milliseconds that may go off up to one early, and then reports the frame before: asked again a
// millisecond later.
Reply<xcb_present_complete_notify_event_t> frameReported(xcb_connection_t *c, uint8_t presentOpcode,
                                                         xcb_window_t window, uint64_t count)
{
    // A second of frames at most is asked for.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(2);
    for (;;) {
        // Count 0: the next frame, whose count 1 divides; a count past would be answered at once.
        xcb_present_notify_msc(c, window, 0, count, count == 0 ? 1 : 0, 0);
        xcb_flush(c);
        auto frame = waitForFrame(c, presentOpcode, deadline);
        if (!frame || frame->msc >= count)
            return frame;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int frames(int duration, double late)
{
    const Connection connection;
    xcb_connection_t *c = connection.c;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint8_t opcode = presentOpcode(c);
    if (!opcode)
        return 1;
    const xcb_window_t flash = startYardstick(c, screen).flash;
    xcb_present_select_input(c, xcb_generate_id(c), flash, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
    xcb_flush(c);
    if (!waitForKey(c))
        return 1;
    // The period, over a second of frames.
    const auto first = frameReported(c, opcode, flash, 0);
    if (!first)
        return 1;
    const auto second = frameReported(c, opcode, flash, first->msc + 60);
    if (!second || second->msc == first->msc)
        return 1;
    const double period = double(second->ust - first->ust) / 1000.0 / double(second->msc - first->msc);
    const uint64_t count = std::max<uint64_t>(1, uint64_t(std::lround(duration / period)));
    for (Clock::time_point next = Clock::now();; next += std::chrono::seconds(1)) {
        std::this_thread::sleep_until(next);
        // The frame after now, and at once on its report.
        const auto now = frameReported(c, opcode, flash, 0);
        if (!now)
            return 1;
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, flash, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_map_window(c, flash);
        xcb_flush(c);
        const auto last = frameReported(c, opcode, flash, now->msc + count);
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(late));
        xcb_unmap_window(c, flash);
        xcb_flush(c);
        if (!last)
            return 1;
        std::fprintf(stderr, "frames %llu %.2f\n", static_cast<unsigned long long>(last->msc - now->msc),
                     double(last->ust - now->ust) / 1000.0);
    }
}

// The compositor's frame messages to the window: the time a frame that painted it was drawn
// (_NET_WM_FRAME_DRAWN, for the sync counter's value), and the refresh interval and the
// presentation's offset from that time (_NET_WM_FRAME_TIMINGS), all in microseconds of the X
// server's time, which is the monotonic clock's.
struct FrameMessages {
    xcb_connection_t *c;
    xcb_atom_t drawn, timings;
    double period = 0, offset = 0;

    // The time of the frame drawn for this value of the counter, taking in the timings that
    // come meanwhile; nothing by the deadline.
    std::optional<Clock::time_point> drawnFor(uint32_t value, Clock::time_point deadline)
    {
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        while (Clock::now() < deadline) {
            Reply<xcb_generic_event_t> e = reply(xcb_poll_for_event(c));
            if (!e) {
                poll(&fd, 1, 1);
                continue;
            }
            if ((e->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
                continue;
            const auto *m = reinterpret_cast<const xcb_client_message_event_t *>(e.get());
            if (m->type == timings) {
                if (m->data.data32[3] != 0)
                    period = m->data.data32[3] / 1000.0;
                offset = int32_t(m->data.data32[2]) / 1000.0;
            } else if (m->type == drawn && m->data.data32[0] == value) {
                return Clock::time_point(
                    std::chrono::microseconds((uint64_t(m->data.data32[3]) << 32) | m->data.data32[2]));
            }
        }
        return std::nullopt;
    }
};

// The yardstick on the compositor's own frames, where it tells an X client of them (mutter): the
// flash window has an extended sync counter, and the compositor answers the first frame it
// paints the window in, and the next after each new even value of the counter, with the time
// that frame was drawn. Mutter paints a newly mapped XWayland window now and then before
// XWayland has given it its picture, and shows the picture a few milliseconds later: so the
// counter is moved on at the first answer, and where the answer for it came well within a frame,
// that frame is the one that showed the window. The unmap is sent N frames after it, less half
// a frame; before the compositor has told the period, DURATION after the map.
int drawn(int duration)
{
    const Connection connection;
    xcb_connection_t *c = connection.c;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const auto atom = [c](const char *name) {
        auto r = reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr));
        return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    if (!reply(xcb_sync_initialize_reply(c, xcb_sync_initialize(c, 3, 1), nullptr))) {
        std::fprintf(stderr, "mapwatch: the X server has no Sync extension\n");
        return 1;
    }
    const xcb_window_t flash = startYardstick(c, screen).flash;
    // The basic counter, which the protocol names first, and the extended one.
    const xcb_sync_counter_t counters[2] = {xcb_generate_id(c), xcb_generate_id(c)};
    for (const xcb_sync_counter_t counter : counters)
        xcb_sync_create_counter(c, counter, xcb_sync_int64_t{0, 0});
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, flash, atom("_NET_WM_SYNC_REQUEST_COUNTER"),
                        XCB_ATOM_CARDINAL, 32, 2, counters);
    const xcb_atom_t syncRequest = atom("_NET_WM_SYNC_REQUEST");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, flash, atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1,
                        &syncRequest);
    FrameMessages messages{c, atom("_NET_WM_FRAME_DRAWN"), atom("_NET_WM_FRAME_TIMINGS")};
    xcb_flush(c);
    if (!waitForKey(c))
        return 1;
    // Even: the window's updates are never held back.
    uint32_t value = 0;
    for (Clock::time_point next = Clock::now();; next += std::chrono::seconds(1)) {
        std::this_thread::sleep_until(next);
        const Clock::time_point mappedAt = Clock::now();
        const Clock::time_point deadline = mappedAt + std::chrono::milliseconds(250);
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, flash, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_map_window(c, flash);
        xcb_flush(c);
        const auto first = messages.drawnFor(value, deadline);
        std::optional<Clock::time_point> onset = first, second;
        if (first) {
            value += 2;
            xcb_sync_set_counter(c, counters[1], xcb_sync_int64_t{0, value});
            xcb_flush(c);
            second = messages.drawnFor(value, deadline);
        }
        const double period = messages.period;
        if (second && period > 0 && msBetween(*first, *second) < 0.875 * period)
            onset = second;
        Clock::time_point end = mappedAt + std::chrono::milliseconds(duration);
        if (onset && period > 0) {
            const double frames = std::max(1.0, std::round(duration / period));
            end = *onset
                  + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(
                      messages.offset + frames * period - period / 2));
        }
        std::this_thread::sleep_until(end);
        xcb_unmap_window(c, flash);
        xcb_flush(c);
        if (first && second)
            std::fprintf(stderr, "drawn %.3f %.2f %.2f %.2f %.3f\n", msBetween(Clock::time_point(), mappedAt),
                         msBetween(mappedAt, *first), msBetween(mappedAt, *second), msBetween(mappedAt, end),
                         period);
        else
            std::fprintf(stderr, "drawn none\n");
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "reference") == 0)
        return reference(std::atoi(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "present") == 0)
        return present(std::atoi(argv[2]));
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "frames") == 0)
        return frames(std::atoi(argv[2]), argc == 4 ? std::atof(argv[3]) : 0.0);
    if (argc == 3 && std::strcmp(argv[1], "drawn") == 0)
        return drawn(std::atoi(argv[2]));
    if (argc == 3)
        return watch(argv[1], std::atoi(argv[2]));
    std::fprintf(stderr,
                 "usage: mapwatch CAPTION COUNT | mapwatch reference|present|drawn DURATION | mapwatch "
                 "frames DURATION [LATE]\n");
    return 2;
}
