#pragma once

#include <functional>

class QWidget;

// The ends a window system can put to a program's windows behind the toolkit's back. Off X11
// (the offscreen platform of the tests) neither happens.
namespace kuvo {

// Calls `lost`, from the event loop, when another program destroys the window's native window
// (XDestroyWindow, as `xdotool windowclose` does): Qt carries on as if it were still there,
// showing nothing. A native window that Qt itself destroys or replaces does not count.
void onDestroyedElsewhere(QWidget *window, std::function<void()> lost);

// Whether the connection to the X server has broken: the server ended, or it killed the
// connection (xkill). Qt's X11 plug-in then ends the process at once with exit(1), so this is
// for the atexit handlers that runs.
bool displayConnectionBroken();

} // namespace kuvo
