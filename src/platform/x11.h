#pragma once

class QWidget;

namespace kuvo::x11 {

// Both do nothing off X11 (the offscreen platform of the tests).

// Returns once the X server has handled every request sent before it. Unlike
// QGuiApplication::sync() it runs no event handlers.
void roundTrip();

// Keeps a window off the taskbar and the pager. Window managers drop these states when a
// window is withdrawn, so this is called before every showing.
void skipTaskbarAndPager(QWidget *window);

// Asks the window manager for a title bar and a thin border, and no minimise, maximise or
// close buttons. Qt's own hints leave the decorations to the window manager, which then shows
// every button.
void titleBarOnly(QWidget *window);

} // namespace kuvo::x11
