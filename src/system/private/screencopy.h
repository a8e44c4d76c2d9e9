#pragma once

#include <wayland-util.h>

// wlroots' screencopy protocol, version 1, which no Debian package ships a description of: its
// two interfaces as wayland-scanner would make them, for the program's client and for the
// compositor of a test's own alike.
namespace kuvo::wayland::screencopy {

extern const wl_interface managerInterface;
extern const wl_interface frameInterface;

} // namespace kuvo::wayland::screencopy
