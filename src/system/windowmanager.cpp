#include "windowmanager.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "xcb.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace kuvo {

namespace {

using xcb::connection;

std::optional<QMargins> readExtents(xcb_connection_t *c, xcb_window_t window, xcb_atom_t extents)
{
    const auto reply = xcb::reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    // left, right, top, bottom
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

bool supports(xcb_connection_t *c, xcb_window_t root, xcb_atom_t wanted)
{
    const xcb_atom_t supported = xcb::existingAtom(c, "_NET_SUPPORTED");
    const auto reply = xcb::reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const auto *end = atoms + xcb_get_property_value_length(reply.get()) / 4;
    return wanted != XCB_ATOM_NONE && std::find(atoms, end, wanted) != end;
}

// Asks the window manager for the frame it would give `window`; false where none answers such
// requests.
bool sendFrameExtentsRequest(xcb_connection_t *c, xcb_window_t id)
{
    const auto geometry = xcb::reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    const xcb_atom_t request = xcb::existingAtom(c, "_NET_REQUEST_FRAME_EXTENTS");
    if (!geometry || !supports(c, geometry->root, request))
        return false;

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(c, 0, geometry->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);
    return true;
}

// The frame extents the window manager gives the unmapped `window`.
std::optional<QMargins> requestFrameExtents(QWidget *window)
{
    xcb_connection_t *c = connection();
    if (!c)
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t extents = xcb::existingAtom(c, "_NET_FRAME_EXTENTS");
    // Asked for in advance (askFrameExtents), the answer is usually here already.
    if (const auto margins = readExtents(c, id, extents))
        return margins;
    if (!sendFrameExtentsRequest(c, id))
        return std::nullopt;
    // Qt's event reader owns the connection's events, so the answer, a property on the
    // window, is polled for. Most window managers set it within a few milliseconds; one that
    // announces the request and never answers costs the whole wait (docs/bench-desktops.md
    // says which answer how soon).
    const QDeadlineTimer deadline(50);
    do {
        if (const auto margins = readExtents(c, id, extents))
            return margins;
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    } while (!deadline.hasExpired());
    return std::nullopt;
}

QRect centredOnScreen(QSize outer)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
    return QRect(QPoint(area.x() + (area.width() - outer.width()) / 2,
                        area.y() + (area.height() - outer.height()) / 2),
                 outer);
}

// Moves the window so that the frame `extents` wide is centred.
void placeFramed(QWidget *window, const QMargins &extents)
{
    const QRect outer = centredOnScreen(window->size().grownBy(extents));
    window->setGeometry(QRect(outer.topLeft() + QPoint(extents.left(), extents.top()), window->size()));
}

// Centres the frame once the window manager has put one around the window, if it does so
// within a second of the showing that follows.
void centreOnceFramed(QWidget *window)
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t extents = xcb::existingAtom(c, "_NET_FRAME_EXTENTS");
    // The window manager sets the property when it frames the window, some time after the
    // map; Qt's own idea of the frame lags behind it and passes through nonsense values.
    auto *poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, window, [=, deadline = QDeadlineTimer(1000)] {
        const std::optional<QMargins> frame =
            window->isVisible() ? readExtents(c, id, extents) : std::nullopt;
        if (frame)
            placeFramed(window, *frame);
        if (frame || !window->isVisible() || deadline.hasExpired()) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(10);
}

} // namespace

void centreOnScreen(QWidget *window)
{
    // A window that bypasses the window manager is its own frame.
    const bool unmanaged = window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
    const std::optional<QMargins> extents = unmanaged ? QMargins() : requestFrameExtents(window);
    placeFramed(window, extents.value_or(QMargins()));
    if (!extents)
        centreOnceFramed(window);
}

void askFrameExtents(QWidget *window)
{
    if (xcb_connection_t *c = connection())
        sendFrameExtentsRequest(c, static_cast<xcb_window_t>(window->winId()));
}

void setIconName(QWidget *window, const QString &name)
{
    window->setWindowIconText(name);
    if (xcb_connection_t *c = connection()) {
        const QByteArray latin1 = name.toLatin1();
        // The program's own short name, far below what a property's length can count.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                            XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(latin1.size()), latin1.constData());
    }
}

QWidget *openingWindow(const QWidget *window)
{
    for (QWidget *candidate : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
        if (candidate && candidate != window && candidate->isVisible())
            return candidate;
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto shown = std::find_if(windows.begin(), windows.end(), [window](const QWidget *candidate) {
        const Qt::WindowType type = candidate->windowType();
        return candidate != window && candidate->isVisible() && (type == Qt::Window || type == Qt::Dialog)
               && !candidate->windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
    });
    return shown != windows.end() ? *shown : nullptr;
}

namespace {

// Adds `state` to the _NET_WM_STATE of an unmapped window, which Qt merges its own states into
// when it maps the window.
void addState(xcb_connection_t *c, xcb_window_t id, xcb_atom_t state)
{
    const xcb_atom_t property = xcb::atom(c, "_NET_WM_STATE");
    const auto reply = xcb::reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, property, XCB_ATOM_ATOM, 0, 1024), nullptr));
    std::vector<xcb_atom_t> states;
    if (reply && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        states.assign(atoms, atoms + xcb_get_property_value_length(reply.get()) / 4);
    }
    if (std::find(states.begin(), states.end(), state) != states.end())
        return;
    states.push_back(state);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                        states.data());
}

// The Motif hints, which most window managers take their title-bar buttons and border
// handles from. Qt's own offer resizing whatever the size hints say.
void setMotifHints(xcb_connection_t *c, xcb_window_t id, Qt::WindowFlags flags, bool resizable)
{
    enum : uint32_t { HintFunctions = 1, HintDecorations = 2 };
    enum : uint32_t { FuncResize = 2, FuncMove = 4, FuncMinimize = 8, FuncMaximize = 16, FuncClose = 32 };
    enum : uint32_t { DecorBorder = 2, DecorResizeHandle = 4, DecorTitle = 8, DecorMenu = 16 };
    enum : uint32_t { DecorMinimize = 32, DecorMaximize = 64 };
    uint32_t functions = FuncMove;
    uint32_t decorations = DecorBorder | DecorTitle;
    if (resizable) {
        functions |= FuncResize;
        decorations |= DecorResizeHandle;
    }
    if (flags.testFlag(Qt::WindowSystemMenuHint))
        decorations |= DecorMenu;
    if (flags.testFlag(Qt::WindowMinimizeButtonHint)) {
        functions |= FuncMinimize;
        decorations |= DecorMinimize;
    }
    if (flags.testFlag(Qt::WindowMaximizeButtonHint)) {
        functions |= FuncMaximize;
        decorations |= DecorMaximize;
    }
    if (flags.testFlag(Qt::WindowCloseButtonHint))
        functions |= FuncClose;
    const std::array<uint32_t, 5> hints{HintFunctions | HintDecorations, functions, decorations, 0, 0};
    const xcb_atom_t property = xcb::atom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, property, property, 32, hints.size(), hints.data());
}

} // namespace

void describeFrame(QWidget *window)
{
    xcb_connection_t *c = connection();
    const Qt::WindowFlags flags = window->windowFlags();
    if (!c || flags.testFlag(Qt::X11BypassWindowManagerHint) || flags.testFlag(Qt::FramelessWindowHint))
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (window->windowType() == Qt::Dialog)
        addState(c, id, xcb::atom(c, "_NET_WM_STATE_SKIP_TASKBAR"));
    setMotifHints(c, id, flags, window->minimumSize() != window->maximumSize());
}

void makeTransientFor(QWidget *window, const QWidget *owner)
{
    window->winId();
    window->windowHandle()->setTransientParent(owner->windowHandle());
}

} // namespace kuvo
