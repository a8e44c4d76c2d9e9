#pragma once

class QString;
class QWidget;

// What the window manager shows of a program's windows: their frames, their owners, the
// main window's icon name. Off X11 only what Qt does itself is done.
namespace kuvo {

// Places a top-level window that is not shown yet so that its outer frame, title bar
// included, is centred on the screen. The frame is the one the window manager will draw:
// asked for before the window is mapped, where the window manager answers
// _NET_REQUEST_FRAME_EXTENTS; without one (or off X11), the window itself is centred.
void centreOnScreen(QWidget *window);

// Keeps `window` above `owner` and off the taskbar, as a dialog of the owner.
void makeTransientFor(QWidget *window, const QWidget *owner);

// The name X defines for a window's taskbar button and icon (WM_ICON_NAME, and
// _NET_WM_ICON_NAME, the only one Qt sets), apart from its caption.
void setIconName(QWidget *window, const QString &name);

} // namespace kuvo
