// Watches a program from the outside, with no code of the program: an X client of its own
// learns when a window of a given caption is mapped and unmapped, and the screen's pixels,
// read every 0.2 ms straight from Xvfb's memory-mapped frame buffer (Xvfb -fbdir), tell when
// its content (blue on black) is on the screen. Reading the pixels through the X server
// instead would wait behind every other client's requests: milliseconds, right after a map.
//
//   flashprobe flashes FRAMEBUFFER CAPTION COUNT   one line of times per flash, in milliseconds
//   flashprobe launch CAPTION CMD...              starts CMD; the milliseconds until its window maps

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start, Clock::time_point t = Clock::now())
{
    return std::chrono::duration<double, std::milli>(t - start).count();
}

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T> Reply<T> reply(T *p)
{
    return Reply<T>(p, &std::free);
}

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

    std::string name(xcb_window_t w)
    {
        auto r = reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
        if (!r)
            return {};
        return std::string(static_cast<const char *>(xcb_get_property_value(r.get())),
                           xcb_get_property_value_length(r.get()));
    }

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

// Whether the screen shows blue text on black in the rectangle: some clearly blue pixels, and
// nothing but blue and black.
bool showsContent(const FrameBuffer &fb, const Rect &r)
{
    int blue = 0;
    for (int y = r.y; y < r.y + r.height; ++y) {
        for (int x = r.x; x < r.x + r.width; ++x) {
            const uint8_t *p = fb.pixel(x, y);
            if (p[2] > 16 || p[1] > 16)
                return false;
            if (p[0] >= 128)
                ++blue;
        }
    }
    return blue >= 20;
}

// Times every showing of the window. Its place is read through the X server once, at the first
// showing (a warm-up, not counted): right after a map the server is busy for milliseconds, and
// any request then would delay the watching.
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
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(d.c, *client, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(d.c);

    std::optional<Rect> rect;
    xcb_window_t frame = 0;
    std::optional<Clock::time_point> previousMap;
    std::printf("# map_to_content_ms visible_ms gone_after_content_ms period_ms blank\n");
    std::fflush(stdout);
    for (int flash = -1; flash < count;) {
        auto e = d.next(1000);
        if (!e)
            continue;
        const int type = e->response_type & 0x7f;
        if (type == XCB_REPARENT_NOTIFY) {
            const auto *reparent = reinterpret_cast<xcb_reparent_notify_event_t *>(e.get());
            if (reparent->window == *client)
                frame = reparent->parent;
        }
        if (type != XCB_MAP_NOTIFY || reinterpret_cast<xcb_map_notify_event_t *>(e.get())->window != *client)
            continue;
        const Clock::time_point mapped = Clock::now();
        if (!rect) {
            auto geometry = reply(xcb_get_geometry_reply(d.c, xcb_get_geometry(d.c, *client), nullptr));
            auto origin = reply(xcb_translate_coordinates_reply(
                d.c, xcb_translate_coordinates(d.c, *client, d.screen->root, 0, 0), nullptr));
            if (!geometry || !origin)
                continue;
            // The band through the middle, where centred text stands.
            const uint16_t band = std::min<uint16_t>(geometry->height, 40);
            rect = Rect{origin->dst_x, int16_t(origin->dst_y + (geometry->height - band) / 2),
                        geometry->width, band};
        }

        std::optional<Clock::time_point> on, off, gone;
        while (!gone || (on && !off)) {
            const bool content = showsContent(fb, *rect);
            const Clock::time_point now = Clock::now();
            if (content && !on)
                on = now;
            if (!content && on && !off)
                off = now;
            while (auto ev = reply(xcb_poll_for_event(d.c))) {
                // Gone for the user when the window manager takes its frame down.
                if ((ev->response_type & 0x7f) == XCB_UNMAP_NOTIFY
                    && reinterpret_cast<xcb_unmap_notify_event_t *>(ev.get())->window == frame)
                    gone = Clock::now();
            }
            if (gone && !on && msSince(*gone) > 50)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const double period = previousMap ? msSince(*previousMap, mapped) : -1;
        previousMap = mapped;
        if (flash++ < 0)
            continue;
        if (on)
            std::printf("%.2f %.2f %.2f %.2f 0\n", msSince(mapped, *on), msSince(*on, *off),
                        msSince(*off, *gone), period);
        else
            std::printf("- - - %.2f 1\n", period);
        std::fflush(stdout);
    }
    return 0;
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
    while (msSince(start) < 20000) {
        auto e = d.next(100);
        if (e && (e->response_type & 0x7f) == XCB_MAP_NOTIFY
            && d.find(reinterpret_cast<xcb_map_notify_event_t *>(e.get())->window, caption)) {
            std::printf("%.2f %d\n", msSince(start), int(child));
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
    std::fprintf(stderr,
                 "usage: flashprobe flashes FRAMEBUFFER CAPTION COUNT | flashprobe launch CAPTION CMD...\n");
    return 2;
}
