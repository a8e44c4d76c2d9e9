#pragma once

// What the platform layer's X11 code shares. In private/, on this library's own include path
// alone: the windows above reach the X server only through the public headers beside it.

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace kuvo::xcb {

// Qt's own connection to the X server; null off X11 (the offscreen platform of the tests).
xcb_connection_t *connection();

// xcb hands its replies over to be freed with free().
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T> Reply<T> reply(T *p)
{
    return Reply<T>(p, &std::free);
}

// The atom of this name, or none where no client has made it yet.
xcb_atom_t existingAtom(xcb_connection_t *c, std::string_view name);
// The atom of this name, made where no client has made it yet.
xcb_atom_t atom(xcb_connection_t *c, std::string_view name);

} // namespace kuvo::xcb
