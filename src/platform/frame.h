#pragma once

class QString;
class QWidget;

// What the window manager shows of a program's windows: their frames, their owners, the
// main window's icon name. Off X11 only what Qt does itself is done.
namespace kuvo {

// Places a top-level window that is not shown yet so that its outer frame, title bar
// included, is centred on the screen's available area. The frame is the one the window
// manager will draw, asked for with _NET_REQUEST_FRAME_EXTENTS before the window is mapped.
// Returns false where no window manager answers (or off X11): the window itself is centred.
// A window that bypasses the window manager is centred as it is.
bool centreOnScreen(QWidget *window);

// For a window that centreOnScreen could only centre by itself, just shown: centres its
// frame once the window manager has put one around it, if it does so within a second.
void centreOnceFramed(QWidget *window);

// Keeps `window` above `owner` and off the taskbar, as a dialog of the owner.
void makeTransientFor(QWidget *window, const QWidget *owner);

// The name X defines for a window's taskbar button and icon (WM_ICON_NAME, and
// _NET_WM_ICON_NAME, the only one Qt sets), apart from its caption.
void setIconName(QWidget *window, const QString &name);

} // namespace kuvo
