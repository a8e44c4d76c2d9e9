/*
 * Holds the tables from which libwayland packs requests and unpacks events for the screencopy
 * manager and its frames. A message's position in its array is its opcode, so reordering entries
 * changes what is sent.
 */
#include "screencopy.h"

#include <wayland-client-protocol.h>

namespace kuvo::wayland::screencopy {

namespace {

// One entry per argument: for "nioiiii" the new frame, an int, the output, four ints. "nio" uses
// the first three.
const wl_interface *captureTypes[] = {&frameInterface, nullptr, &wl_output_interface, nullptr, nullptr,
                                      nullptr,         nullptr};
const wl_interface *copyTypes[] = {&wl_buffer_interface};
// Four entries, for the longest signature using it, "uuuu".
const wl_interface *noTypes[] = {nullptr, nullptr, nullptr, nullptr};
const wl_message managerRequests[] = {
    {"capture_output", "nio", captureTypes},
    {"capture_output_region", "nioiiii", captureTypes},
    {"destroy", "", noTypes},
};
const wl_message frameRequests[] = {
    {"copy", "o", copyTypes},
    {"destroy", "", noTypes},
};
const wl_message frameEvents[] = {
    {"buffer", "uuuu", noTypes},
    {"flags", "u", noTypes},
    {"ready", "uuu", noTypes},
    {"failed", "", noTypes},
};

} // namespace

const wl_interface managerInterface = {"zwlr_screencopy_manager_v1", 1, 3, managerRequests, 0, nullptr};
const wl_interface frameInterface = {"zwlr_screencopy_frame_v1", 1, 2, frameRequests, 4, frameEvents};

} // namespace kuvo::wayland::screencopy
