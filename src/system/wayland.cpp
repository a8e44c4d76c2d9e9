#include "wayland.h"

#include "screencopy.h"

#include <wayland-client.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

namespace kuvo::wayland {

namespace {

using screencopy::frameInterface;
using screencopy::managerInterface;

constexpr uint32_t CaptureOutputRegion = 1;
constexpr uint32_t ManagerDestroy = 2;
constexpr uint32_t FrameCopy = 0;
constexpr uint32_t FrameDestroy = 1;

struct FrameListener {
    void (*buffer)(void *data, wl_proxy *frame, uint32_t format, uint32_t width, uint32_t height,
                   uint32_t stride);
    void (*flags)(void *data, wl_proxy *frame, uint32_t flags);
    void (*ready)(void *data, wl_proxy *frame, uint32_t secondsHigh, uint32_t secondsLow,
                  uint32_t nanoseconds);
    void (*failed)(void *data, wl_proxy *frame);
};

} // namespace

// The copies are asked for, and their frames taken in, on a thread of their own: each frame
// has to be asked for once the one before has come and before the compositor makes the next,
// and the GUI thread may be held for longer than a frame just then (its map's round trip to an
// XWayland that is compiling a keymap, then Qt's own events served in the flash's wait), so
// that the first frame with the text went uncopied and the flash showed a frame more
// (docs/bench-wayland.md). The GUI thread only reads what has been copied.
struct ScreenFrames::State {
    wl_display *display = nullptr;
    wl_registry *registry = nullptr;
    wl_shm *shm = nullptr;
    wl_output *output = nullptr;
    int outputs = 0;
    wl_proxy *manager = nullptr;
    // The frame being copied, and the buffer it is copied into (kept while its size stays).
    wl_proxy *frame = nullptr;
    wl_buffer *buffer = nullptr;
    void *pixels = MAP_FAILED;
    std::size_t size = 0;
    uint32_t format = 0;
    // Wakes the copying thread for a start or the end.
    int wake = -1;
    std::thread copier;
    // Between the two threads.
    std::mutex mutex;
    std::condition_variable changed;
    QPoint at;
    bool running = false;
    bool starting = false;
    bool started = false;
    bool quit = false;
    bool failed = false;
    std::deque<Frame> copied;

    ~State()
    {
        if (copier.joinable()) {
            {
                const std::lock_guard lock(mutex);
                quit = true;
            }
            wakeCopier();
            copier.join();
        }
        if (wake >= 0)
            close(wake);
        if (frame)
            wl_proxy_marshal_flags(frame, FrameDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
        dropBuffer();
        if (manager)
            wl_proxy_marshal_flags(manager, ManagerDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
        if (output)
            wl_output_destroy(output);
        if (shm)
            wl_shm_destroy(shm);
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_disconnect(display);
    }

    void dropBuffer()
    {
        if (buffer)
            wl_buffer_destroy(buffer);
        buffer = nullptr;
        if (pixels != MAP_FAILED)
            munmap(pixels, size);
        pixels = MAP_FAILED;
        size = 0;
    }

    static void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
    {
        auto *self = static_cast<State *>(data);
        const std::string_view which(interface);
        if (which == wl_shm_interface.name && !self->shm)
            self->shm = static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        else if (which == wl_output_interface.name && self->outputs++ == 0)
            self->output =
                static_cast<wl_output *>(wl_registry_bind(registry, name, &wl_output_interface, 1));
        else if (which == managerInterface.name && !self->manager)
            self->manager = static_cast<wl_proxy *>(wl_registry_bind(registry, name, &managerInterface, 1));
    }
    static void globalRemove(void *, wl_registry *, uint32_t) {}

    void wakeCopier() const
    {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = write(wake, &one, sizeof one);
    }

    // The copying thread: what the compositor sends is taken in as soon as it comes.
    void copy()
    {
        for (;;) {
            while (wl_display_prepare_read(display) != 0)
                wl_display_dispatch_pending(display);
            wl_display_flush(display);
            pollfd fds[] = {{wl_display_get_fd(display), POLLIN, 0}, {wake, POLLIN, 0}};
            if (poll(fds, 2, -1) > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP)))
                wl_display_read_events(display);
            else
                wl_display_cancel_read(display);
            wl_display_dispatch_pending(display);
            bool begin = false;
            {
                const std::lock_guard lock(mutex);
                if (wl_display_get_error(display))
                    failed = true;
                if (quit || failed) {
                    changed.notify_all();
                    return;
                }
                if (fds[1].revents & POLLIN) {
                    uint64_t count = 0;
                    [[maybe_unused]] const auto taken = read(wake, &count, sizeof count);
                }
                begin = std::exchange(starting, false);
            }
            if (begin)
                beginCopies();
        }
    }

    // Back once the compositor holds the copy asked for (its buffer, then the copy itself): the
    // window mapped after this cannot show in a frame before the first copied.
    void beginCopies()
    {
        bool ok = true;
        if (!frame && isRunning())
            capture();
        for (int i = 0; i < 2 && ok; ++i)
            ok = wl_display_roundtrip(display) >= 0;
        const std::lock_guard lock(mutex);
        failed = failed || !ok;
        started = true;
        changed.notify_all();
    }

    bool isRunning()
    {
        const std::lock_guard lock(mutex);
        return running;
    }

    void capture()
    {
        QPoint point;
        {
            const std::lock_guard lock(mutex);
            point = at;
        }
        frame = wl_proxy_marshal_flags(manager, CaptureOutputRegion, &frameInterface, 1, 0, nullptr, 0,
                                       output, point.x(), point.y(), 1, 1);
        static const FrameListener listener = {&State::frameBuffer, &State::frameFlags, &State::frameReady,
                                               &State::frameFailed};
        wl_proxy_add_listener(
            frame, reinterpret_cast<void (**)(void)>(const_cast<FrameListener *>(&listener)), this);
        wl_display_flush(display);
    }

    void endFrame()
    {
        wl_proxy_marshal_flags(frame, FrameDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
        frame = nullptr;
    }

    static void frameBuffer(void *data, wl_proxy *, uint32_t format, uint32_t width, uint32_t height,
                            uint32_t stride)
    {
        auto *self = static_cast<State *>(data);
        const std::size_t size = std::size_t(stride) * height;
        // 32-bit pixels, which every compositor offers for a copy into shared memory.
        if (width == 0 || height == 0 || stride < 4 * width
            || (format != WL_SHM_FORMAT_ARGB8888 && format != WL_SHM_FORMAT_XRGB8888)) {
            self->fail();
            return;
        }
        if (!self->buffer || size != self->size || format != self->format) {
            self->dropBuffer();
            const int fd = memfd_create("kuvo-frame", MFD_CLOEXEC);
            if (fd < 0 || ftruncate(fd, off_t(size)) != 0) {
                if (fd >= 0)
                    close(fd);
                self->fail();
                return;
            }
            self->pixels = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
            wl_shm_pool *pool = wl_shm_create_pool(self->shm, fd, int32_t(size));
            self->buffer =
                wl_shm_pool_create_buffer(pool, 0, int32_t(width), int32_t(height), int32_t(stride), format);
            wl_shm_pool_destroy(pool);
            close(fd);
            self->size = size;
            self->format = format;
            if (self->pixels == MAP_FAILED) {
                self->fail();
                return;
            }
        }
        wl_proxy_marshal_flags(self->frame, FrameCopy, nullptr, 1, 0, self->buffer);
        wl_display_flush(self->display);
    }

    static void frameFlags(void *, wl_proxy *, uint32_t) {}

    static void frameReady(void *data, wl_proxy *, uint32_t secondsHigh, uint32_t secondsLow,
                           uint32_t nanoseconds)
    {
        auto *self = static_cast<State *>(data);
        // On the monotonic clock, which steady_clock reads too; the pixel little-endian.
        const auto shown = Clock::time_point(std::chrono::duration_cast<Clock::duration>(
            std::chrono::seconds((uint64_t(secondsHigh) << 32) | secondsLow)
            + std::chrono::nanoseconds(nanoseconds)));
        const auto *pixel = static_cast<const uint8_t *>(self->pixels);
        bool again = false;
        {
            const std::lock_guard lock(self->mutex);
            self->copied.push_back(Frame{shown, qRgb(pixel[2], pixel[1], pixel[0])});
            again = self->running;
        }
        self->endFrame();
        // The next one at once: the compositor shows the next frame some milliseconds from now.
        if (again)
            self->capture();
    }

    static void frameFailed(void *data, wl_proxy *) { static_cast<State *>(data)->fail(); }

    // The output went, or the copy was refused: no more frames from it.
    void fail()
    {
        {
            const std::lock_guard lock(mutex);
            running = false;
        }
        if (frame)
            endFrame();
    }
};

ScreenFrames::ScreenFrames()
{
    if (!std::getenv("WAYLAND_DISPLAY"))
        return;
    auto state = std::make_unique<State>();
    state->display = wl_display_connect(nullptr);
    if (!state->display)
        return;
    state->registry = wl_display_get_registry(state->display);
    static const wl_registry_listener listener = {&State::global, &State::globalRemove};
    wl_registry_add_listener(state->registry, &listener, state.get());
    // Where there are several outputs, the X screen's pixels are not those of any one of them.
    if (wl_display_roundtrip(state->display) < 0 || !state->shm || !state->manager || state->outputs != 1)
        return;
    state->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state->wake < 0)
        return;
    state->copier = std::thread([self = state.get()] { self->copy(); });
    state_ = std::move(state);
}

ScreenFrames::ScreenFrames(ScreenFrames &&other) noexcept = default;
ScreenFrames &ScreenFrames::operator=(ScreenFrames &&other) noexcept = default;
ScreenFrames::~ScreenFrames() = default;

void ScreenFrames::start(QPoint at)
{
    if (!state_)
        return;
    {
        std::unique_lock lock(state_->mutex);
        if (state_->running)
            return;
        state_->at = at;
        state_->running = true;
        state_->copied.clear();
        state_->starting = true;
        state_->started = false;
        state_->wakeCopier();
        state_->changed.wait(lock, [this] { return state_->started || state_->failed; });
        if (!state_->failed)
            return;
    }
    state_.reset();
}

void ScreenFrames::stop()
{
    if (!state_)
        return;
    const std::lock_guard lock(state_->mutex);
    state_->running = false;
    // One being copied is let finish, and dropped at the next start.
}

std::optional<ScreenFrames::Frame> ScreenFrames::nextFrame()
{
    if (!state_)
        return std::nullopt;
    {
        const std::lock_guard lock(state_->mutex);
        if (!state_->failed) {
            if (state_->copied.empty())
                return std::nullopt;
            const Frame frame = state_->copied.front();
            state_->copied.pop_front();
            return frame;
        }
    }
    state_.reset();
    return std::nullopt;
}

} // namespace kuvo::wayland
