/*
 * Sets window-manager properties over the xcb connection Qt itself uses, so these requests reach
 * the server in order with Qt's own. Constructing the hints looks up the atoms, one round trip
 * each; the two setters then only queue property changes and wait for no reply. Without X11 the
 * connection is null and nothing is sent.
 */
#include "platform/x11.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace kuvo::x11 {

namespace {

xcb_connection_t *connection()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    // The 0 has the server create a missing atom rather than answer with none.
    const auto cookie = xcb_intern_atom(c, 0, std::strlen(name), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // xcb replies are malloc'ed and the caller's to free; a failed request gives null, which free
    // accepts.
    std::free(reply);
    return result;
}

} // namespace

void roundTrip()
{
    // The focus itself is unwanted: requests are handled in order, so its reply proves the earlier
    // ones done.
    if (xcb_connection_t *c = connection())
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

WindowHints::WindowHints(QWidget *window) : window_(window)
{
    if (xcb_connection_t *c = connection()) {
        motifHints_ = atom(c, "_MOTIF_WM_HINTS");
        netWmState_ = atom(c, "_NET_WM_STATE");
        skipTaskbar_ = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
        skipPager_ = atom(c, "_NET_WM_STATE_SKIP_PAGER");
    }
}

void WindowHints::titleBarOnly()
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    enum : uint32_t { HintFunctions = 1, HintDecorations = 2 };
    enum : uint32_t { FunctionMove = 4 };
    enum : uint32_t { DecorBorder = 2, DecorTitle = 8 };
    // flags, functions, decorations, input mode, status
    const std::array<uint32_t, 5> hints = {HintFunctions | HintDecorations, FunctionMove,
                                           DecorBorder | DecorTitle, 0, 0};
    // winId() creates the native window if there is none yet.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window_->winId()), motifHints_,
                        motifHints_, 32, hints.size(), hints.data());
}

void WindowHints::skipTaskbarAndPager()
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    const std::array<xcb_atom_t, 2> states = {skipTaskbar_, skipPager_};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window_->winId()), netWmState_,
                        XCB_ATOM_ATOM, 32, states.size(), states.data());
}

} // namespace kuvo::x11
