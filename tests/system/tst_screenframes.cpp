/*
 * Checks that ScreenFrames goes on copying every frame while its caller sleeps, against a small
 * Wayland server run on a thread of this process. The client finds the server through the
 * environment variables that the Compositor constructor sets. Copy requests wait in copies_ until
 * the next timer tick, which fills their buffers, sends the tick's time and logs that same time in
 * frames_. The test then looks up the copied times in that log. The running server keeps copies_
 * to its own thread, while frames_ is shared with the test and needs mutex_.
 */
#include "screencopy.h"
#include "wayland.h"

#include <QTemporaryDir>
#include <QTest>

#include <wayland-server.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Clock = kuvo::wayland::ScreenFrames::Clock;

using kuvo::wayland::screencopy::frameInterface;
using kuvo::wayland::screencopy::managerInterface;

// libwayland picks the handler by the request's number, used as an index into this table. The
// members must therefore keep the order and signatures of the requests in managerInterface.
struct ManagerRequests {
    void (*captureOutput)(wl_client *, wl_resource *, uint32_t, int32_t, wl_resource *);
    void (*captureOutputRegion)(wl_client *, wl_resource *, uint32_t, int32_t, wl_resource *, int32_t,
                                int32_t, int32_t, int32_t);
    void (*destroy)(wl_client *, wl_resource *);
};
// Indexed by request number in the same way: copy is 0 and destroy is 1.
struct FrameRequests {
    void (*copy)(wl_client *, wl_resource *, wl_resource *);
    void (*destroy)(wl_client *, wl_resource *);
};

// The three colour channels differ, so a copy with swapped channels would not compare equal.
constexpr QRgb Shown = 0xff1020f0;

// A compositor of the test's own with one output, which makes a frame every 16 ms on a thread
// of its own and copies each frame into the buffers that were given it for a copy before that
// frame, as wlroots does: a copy asked for after a frame waits for the next one.
class Compositor {
public:
    Compositor()
    {
        // Set before the socket is added, because libwayland creates the socket in this directory.
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
        display_ = wl_display_create();
        wl_display_init_shm(display_);
        wl_global_create(display_, &wl_output_interface, 1, this,
                         [](wl_client *client, void *, uint32_t version, uint32_t id) {
                             wl_resource_create(client, &wl_output_interface, int(version), id);
                         });
        wl_global_create(display_, &managerInterface, 1, this, &Compositor::bindManager);
        const char *socket = wl_display_add_socket_auto(display_);
        qputenv("WAYLAND_DISPLAY", socket ? socket : "");
        timer_ = wl_event_loop_add_timer(wl_display_get_event_loop(display_), &Compositor::frame, this);
        // A Wayland timer fires once per arming, so this starts only the first frame and each
        // frame arms the next.
        wl_event_source_timer_update(timer_, 16);
        // Started last, when the globals, the socket and the timer are in place; from here on the
        // loop's thread dispatches them.
        thread_ = std::thread([this] { wl_display_run(display_); });
    }
    ~Compositor()
    {
        wl_display_terminate(display_);
        // Joined before anything is freed, since the loop's thread uses the timer, the clients and
        // the display until it ends.
        thread_.join();
        wl_event_source_remove(timer_);
        // wl_display_destroy does not disconnect clients itself. Destroying them runs the frames'
        // destroy handlers, which still edit copies_.
        wl_display_destroy_clients(display_);
        wl_display_destroy(display_);
        qunsetenv("WAYLAND_DISPLAY");
    }

    // The times of the frames made so far.
    std::vector<Clock::time_point> frames()
    {
        const std::lock_guard lock(mutex_);
        return frames_;
    }

private:
    static void bindManager(wl_client *client, void *data, uint32_t version, uint32_t id)
    {
        // libwayland keeps the pointer to this table and does not copy it, so the table must
        // outlive the resource.
        static const ManagerRequests requests = {
            [](wl_client *, wl_resource *, uint32_t, int32_t, wl_resource *) {},
            [](wl_client *client, wl_resource *manager, uint32_t id, int32_t, wl_resource *, int32_t, int32_t,
               int32_t, int32_t) {
                wl_resource *frame = wl_resource_create(client, &frameInterface, 1, id);
                static const FrameRequests frameRequests = {
                    [](wl_client *, wl_resource *frame, wl_resource *buffer) {
                        auto *self = static_cast<Compositor *>(wl_resource_get_user_data(frame));
                        // Only queued here; the buffer is filled and the client told at the next
                        // tick.
                        self->copies_.push_back({frame, buffer});
                    },
                    [](wl_client *, wl_resource *frame) { wl_resource_destroy(frame); }};
                // The Compositor pointer passes from the manager's user data to the frame's, which
                // is how the frame handlers reach copies_.
                wl_resource_set_implementation(
                    frame, &frameRequests, wl_resource_get_user_data(manager), [](wl_resource *frame) {
                        auto *self = static_cast<Compositor *>(wl_resource_get_user_data(frame));
                        // A client may destroy a frame whose copy is still waiting. Left in the
                        // queue, it would make the next tick post an event to a freed resource.
                        std::erase_if(self->copies_, [&](const Copy &c) { return c.frame == frame; });
                    });
                // Event 0 tells the client what buffer to supply: format, width 1, height 1 and a
                // stride of 4 bytes, which is one pixel of 4 bytes.
                wl_resource_post_event(frame, 0, uint32_t(WL_SHM_FORMAT_XRGB8888), 1u, 1u, 4u);
            },
            [](wl_client *, wl_resource *manager) { wl_resource_destroy(manager); }};
        wl_resource *manager = wl_resource_create(client, &managerInterface, int(version), id);
        wl_resource_set_implementation(manager, &requests, data, nullptr);
    }

    static int frame(void *data)
    {
        auto *self = static_cast<Compositor *>(data);
        // Taken once and used both for the event and for the log, so the test can compare times
        // for equality.
        const auto shown = Clock::now();
        const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(shown.time_since_epoch());
        const auto seconds = uint64_t(since.count() / 1000000000);
        // The exchange empties the queue before serving it, so each request is answered by one
        // tick only.
        for (const Copy &copy : std::exchange(self->copies_, {})) {
            if (wl_shm_buffer *buffer = wl_shm_buffer_get(copy.buffer)) {
                wl_shm_buffer_begin_access(buffer);
                *static_cast<uint32_t *>(wl_shm_buffer_get_data(buffer)) = Shown;
                wl_shm_buffer_end_access(buffer);
            }
            // Event 2 carries the seconds as two 32-bit halves, high half first, then the
            // nanoseconds within the second: 5.25 s goes out as 0, 5, 250000000.
            wl_resource_post_event(copy.frame, 2, uint32_t(seconds >> 32), uint32_t(seconds),
                                   uint32_t(since.count() % 1000000000));
        }
        {
            const std::lock_guard lock(self->mutex_);
            self->frames_.push_back(shown);
        }
        wl_event_source_timer_update(self->timer_, 16);
        return 0;
    }

    // Both pointers belong to libwayland; an entry does not keep them alive.
    struct Copy {
        wl_resource *frame;
        wl_resource *buffer;
    };
    QTemporaryDir runtime_;
    wl_display *display_ = nullptr;
    wl_event_source *timer_ = nullptr;
    std::vector<Copy> copies_;
    std::mutex mutex_;
    std::vector<Clock::time_point> frames_;
    std::thread thread_;
};

} // namespace

class TestScreenFrames : public QObject {
    Q_OBJECT
private slots:
    // The caller's thread held for many frames, as the flash's is in a round trip to an XWayland
    // that is busy: every frame the compositor made meanwhile is copied all the same, the
    // first with the text among them.
    void everyFrameCopiedWhileTheCallerIsHeld()
    {
        // Declared before the client, so the server is there to connect to and outlives it.
        Compositor compositor;
        kuvo::wayland::ScreenFrames frames;
        QVERIFY(!frames.isNull());
        // This compositor ignores the position and offers the same single pixel for any point.
        frames.start(QPoint(10, 20));
        // The caller busy elsewhere, which is what is tried here, not a wait for anything.
        std::this_thread::sleep_for(150ms);
        std::vector<kuvo::wayland::ScreenFrames::Frame> copied;
        while (const auto frame = frames.nextFrame())
            copied.push_back(*frame);
        frames.stop();
        // 150 ms at 16 ms a frame makes about nine frames, so five leaves room for a slow start
        // and late timers.
        QVERIFY2(copied.size() >= 5, qPrintable(QString::number(copied.size())));
        const auto made = compositor.frames();
        // The compositor was already making frames before the first copy was asked for, so the
        // comparison starts at the tick whose time the first copy carries.
        const auto first = std::find(made.begin(), made.end(), copied.front().shown);
        QVERIFY(first != made.end());
        for (std::size_t i = 0; i < copied.size(); ++i) {
            // From there on no tick may be missing: copies of ticks 3, 4 and 6 would fail at i =
            // 2, where the log has tick 5. The end of the log is checked first, so first[i] is not
            // read beyond it.
            QVERIFY2(first + i < made.end() && first[i] == copied[i].shown,
                     qPrintable(QStringLiteral("frame %1 of %2 copied is not the compositor's next")
                                    .arg(i)
                                    .arg(copied.size())));
            QCOMPARE(copied[i].colour, Shown);
        }
    }
};

// Runs on a QCoreApplication, so the test itself needs no window system.
QTEST_GUILESS_MAIN(TestScreenFrames)
#include "tst_screenframes.moc"
