// The yardstick for what a flash costs: a bare X client that does what a flash needs and no
// more. Its picture, blue on black as the flash's, is put into the X server once as a window's
// background; then every INTERVAL seconds it maps the window above every other one, waits
// for the map to be done, sleeps DURATION milliseconds and unmaps it, until it is killed.
//
//   bareflash INTERVAL DURATION
//
// Built as qtflash (QT_FLASH), the same flash is done by a Qt Widgets program with a window of
// its own: its GUI thread sleeps in Qt's event loop between flashes, woken by a precise timer,
// as any Qt program's that must answer its user meanwhile. What that costs more is Qt's.

#include <xcb/xcb.h>

#ifdef QT_FLASH
#include <QApplication>
#include <QTimer>
#include <QWidget>
#endif

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Width = 487;
constexpr int Height = 245;

void sleepFor(long milliseconds)
{
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    at.tv_sec += milliseconds / 1000;
    at.tv_nsec += (milliseconds % 1000) * 1000000;
    if (at.tv_nsec >= 1000000000) {
        ++at.tv_sec;
        at.tv_nsec -= 1000000000;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

void roundTrip(xcb_connection_t *c)
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace

int main(int argc, char **argv)
{
#ifdef QT_FLASH
    QApplication app(argc, argv);
    QWidget main;
    main.setWindowTitle(QStringLiteral("qtflash"));
    main.resize(402, 224);
    main.show();
#endif
    if (argc != 3) {
        std::fprintf(stderr, "usage: bareflash INTERVAL DURATION\n");
        return 2;
    }
    const long interval = std::atol(argv[1]) * 1000;
    const long duration = std::atol(argv[2]);
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "bareflash: cannot open the display\n");
        return 2;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen->root_depth != 24) {
        std::fprintf(stderr, "bareflash: the screen is not 24 bits deep\n");
        return 2;
    }

    // Black, with a band of blue in the middle where the text would be.
    std::vector<uint32_t> pixels(std::size_t(Width) * Height, 0);
    for (int y = Height / 3; y < 2 * Height / 3; ++y)
        for (int x = Width / 8; x < 7 * Width / 8; ++x)
            pixels[std::size_t(y) * Width + x] = (x / 8 + y / 8) % 2 ? 0x0000ff : 0;
    const xcb_pixmap_t picture = xcb_generate_id(c);
    xcb_create_pixmap(c, 24, picture, screen->root, Width, Height);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, picture, 0, nullptr);
    const int rows = 256 * 1024 / 2 / (Width * 4);
    for (int y = 0; y < Height; y += rows) {
        const int band = std::min(rows, Height - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, picture, gc, Width, uint16_t(band), 0, int16_t(y), 0, 24,
                      uint32_t(band * Width * 4),
                      reinterpret_cast<const uint8_t *>(&pixels[std::size_t(y) * Width]));
    }
    xcb_free_gc(c, gc);

    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {picture, 1};
    xcb_create_window(
        c, XCB_COPY_FROM_PARENT, window, screen->root, int16_t((screen->width_in_pixels - Width) / 2),
        int16_t((screen->height_in_pixels - Height) / 2), Width, Height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        screen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
#ifdef QT_FLASH
    // Kept by the X server while the flash covers it, as the program's main window is, so that
    // its uncovering asks Qt for no repaint.
    const uint32_t whenMapped = XCB_BACKING_STORE_WHEN_MAPPED;
    xcb_change_window_attributes(c, xcb_window_t(main.winId()), XCB_CW_BACKING_STORE, &whenMapped);
#endif
    roundTrip(c);

    const auto flash = [&] {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_map_window(c, window);
        roundTrip(c);
        sleepFor(duration);
        xcb_unmap_window(c, window);
        xcb_flush(c);
        return !xcb_connection_has_error(c);
    };
#ifdef QT_FLASH
    // Started again after each flash, as the program's timer is.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!flash())
            QCoreApplication::exit(1);
        timer.start(int(interval));
    });
    timer.start(int(interval));
    return QApplication::exec();
#else
    for (;;) {
        sleepFor(interval);
        if (!flash())
            return 1;
    }
#endif
}
