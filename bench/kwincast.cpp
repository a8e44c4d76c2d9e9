// Records a KDE (kwin_wayland) session's screen for the benchmark, as KDE's own screen sharing
// does: through kwin's screencast protocol on its Wayland socket, which hands the frames to
// PipeWire. Asks for the area X,Y WIDTHxHEIGHT of the screen (without the pointer), prints
// "node N" (the PipeWire node that carries its frames) once kwin has made it, and stays until
// it is killed or kwin ends the stream. Kwin offers the protocol only to the programs its
// desktop files name, or to any with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 in kwin's environment.
//
//   kwincast X Y WIDTH HEIGHT
#include "zkde-screencast-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct State {
    zkde_screencast_unstable_v1 *cast = nullptr;
    bool done = false;
    int status = 0;
};

void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    auto *state = static_cast<State *>(data);
    // The area needs the third version.
    if (std::strcmp(interface, zkde_screencast_unstable_v1_interface.name) == 0 && version >= 3)
        state->cast = static_cast<zkde_screencast_unstable_v1 *>(
            wl_registry_bind(registry, name, &zkde_screencast_unstable_v1_interface, 3));
}

void globalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registryListener = {global, globalRemove};

void closed(void *data, zkde_screencast_stream_unstable_v1 *)
{
    auto *state = static_cast<State *>(data);
    std::fprintf(stderr, "kwincast: kwin ended the stream\n");
    state->done = true;
    state->status = 1;
}

void created(void *, zkde_screencast_stream_unstable_v1 *, uint32_t node)
{
    std::printf("node %u\n", node);
    std::fflush(stdout);
}

void failed(void *data, zkde_screencast_stream_unstable_v1 *, const char *error)
{
    auto *state = static_cast<State *>(data);
    std::fprintf(stderr, "kwincast: %s\n", error);
    state->done = true;
    state->status = 1;
}

const zkde_screencast_stream_unstable_v1_listener streamListener = {closed, created, failed};

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: kwincast X Y WIDTH HEIGHT\n");
        return 2;
    }
    const std::unique_ptr<wl_display, decltype(&wl_display_disconnect)> display(wl_display_connect(nullptr),
                                                                                wl_display_disconnect);
    if (!display) {
        std::fprintf(stderr, "kwincast: no Wayland display\n");
        return 1;
    }
    State state;
    wl_registry *registry = wl_display_get_registry(display.get());
    wl_registry_add_listener(registry, &registryListener, &state);
    wl_display_roundtrip(display.get());
    if (!state.cast) {
        std::fprintf(stderr, "kwincast: the compositor offers this program no %s of version 3\n",
                     zkde_screencast_unstable_v1_interface.name);
        return 1;
    }
    // Pointer hidden: it is not what is measured, and it would change the frames it crosses.
    zkde_screencast_stream_unstable_v1 *stream = zkde_screencast_unstable_v1_stream_region(
        state.cast, std::atoi(argv[1]), std::atoi(argv[2]), uint32_t(std::atoi(argv[3])),
        uint32_t(std::atoi(argv[4])), wl_fixed_from_int(1), ZKDE_SCREENCAST_UNSTABLE_V1_POINTER_HIDDEN);
    zkde_screencast_stream_unstable_v1_add_listener(stream, &streamListener, &state);
    while (!state.done && wl_display_dispatch(display.get()) != -1) {
    }
    return state.done ? state.status : 1;
}
