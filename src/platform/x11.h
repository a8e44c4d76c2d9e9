#pragma once

#include <cstdint>

class QWidget;

namespace kuvo::x11 {

// All of this does nothing off X11 (the offscreen platform of the tests).

// Returns once the X server has handled every request sent before it. Unlike
// QGuiApplication::sync() it runs no event handlers.
void roundTrip();

// The window-manager hints of a window that must appear at once whenever it is shown. The
// atoms are looked up once, so that showing costs no round trip to the server.
class WindowHints {
public:
    explicit WindowHints(QWidget *window);

    // A title bar and a thin border, and no minimise, maximise or close buttons. Qt's own hints
    // leave the decorations to the window manager, which then shows every button.
    void titleBarOnly();

    // Off the taskbar and the pager. Window managers drop these states when a window is
    // withdrawn, so this is called before every showing; Qt merges its own states into the
    // property when it maps the window.
    void skipTaskbarAndPager();

private:
    QWidget *window_;
    std::uint32_t motifHints_ = 0;
    std::uint32_t netWmState_ = 0;
    std::uint32_t skipTaskbar_ = 0;
    std::uint32_t skipPager_ = 0;
};

} // namespace kuvo::x11
