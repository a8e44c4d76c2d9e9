#pragma once

class QString;
class QWidget;

// What the window manager shows of a program's windows: their frames, their owners, the
// main window's icon name. Off X11 only what Qt does itself is done.
namespace kuvo {

// Places a top-level window that is about to be shown so that its outer frame, title bar
// included, is centred on the screen's available area. The frame is the one the window
// manager will draw, asked for with _NET_REQUEST_FRAME_EXTENTS before the window is mapped.
// Where no window manager answers, the window itself is centred, and its frame once the window
// manager has put one around it (within a second of the showing). A window that bypasses the
// window manager is centred as it is.
void centreOnScreen(QWidget *window);

// Asks the window manager now for the frame it will give `window`, so that centring it, when it
// is shown, need not wait for the answer.
void askFrameExtents(QWidget *window);

// Keeps `window` above `owner`, as a dialog of the owner.
void makeTransientFor(QWidget *window, const QWidget *owner);

// Tells the window manager, before `window` is mapped, what its frame offers: a dialog has no
// taskbar button of its own (the program has one, its main window's), and a window whose
// minimum and maximum sizes are equal cannot be resized from its border. Window managers drop
// the taskbar state when a window is hidden, so this goes before every showing.
void describeFrame(QWidget *window);

// The window that a box or dialog about to be shown is opened from, other than `window`: the
// modal one whose loop runs, or else the active one, or else one on the screen that the window
// manager has yet to activate (the main window at start-up); null when none is shown.
QWidget *openingWindow(const QWidget *window);

// The name X defines for a window's taskbar button and icon (WM_ICON_NAME, and
// _NET_WM_ICON_NAME, the only one Qt sets), apart from its caption.
void setIconName(QWidget *window, const QString &name);

} // namespace kuvo
