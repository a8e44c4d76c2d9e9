// Types into whatever has the keyboard focus on a wlroots session (sway), as a keyboard does:
// through one virtual keyboard (zwp_virtual_keyboard_v1) with one keymap for the whole run, a
// user's keyboard's.
// Presses Shift, which types nothing, every 8 ms until the file READY exists; then types
// lower-case letters, one every 8 ms, until the file STOP exists; then prints how many letters
// it typed and stays until it is killed, so that the seat keeps its keyboard meanwhile.
//
// Why not wtype: each wtype is a new keyboard with a keymap of its own, and a keymap new to the
// seat is sent to every client; XWayland compiles each one, with xkbcomp, and serves no X client
// meanwhile, longer than a frame (docs/bench-wayland.md). A user's keyboard changes its
// keymap when the user changes the layout, not every few seconds. New to the seat, the keyboard's
// first keys may come before the window's client has asked for it, and are lost: the caller
// makes READY once it has seen a Shift arrive.
//
//   virtualkeys STOP READY
#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

namespace {

// The virtual keyboard protocol, version 1, which no Debian package of the build list ships a
// description of: its two interfaces as wayland-scanner would make them.
extern const wl_interface keyboardInterface;
const wl_interface *createTypes[] = {&wl_seat_interface, &keyboardInterface};
const wl_interface *noTypes[] = {nullptr, nullptr, nullptr, nullptr};
const wl_message managerRequests[] = {{"create_virtual_keyboard", "on", createTypes}};
const wl_interface managerInterface = {"zwp_virtual_keyboard_manager_v1", 1, 1, managerRequests, 0, nullptr};
const wl_message keyboardRequests[] = {
    {"keymap", "uhu", noTypes},
    {"key", "uuu", noTypes},
    {"modifiers", "uuuu", noTypes},
    {"destroy", "", noTypes},
};
const wl_interface keyboardInterface = {"zwp_virtual_keyboard_v1", 1, 4, keyboardRequests, 0, nullptr};
constexpr uint32_t CreateKeyboard = 0;
constexpr uint32_t SetKeymap = 0;
constexpr uint32_t Key = 1;

struct Globals {
    wl_seat *seat = nullptr;
    wl_proxy *manager = nullptr;
};

void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *globals = static_cast<Globals *>(data);
    const std::string_view which(interface);
    if (which == wl_seat_interface.name && !globals->seat)
        globals->seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (which == managerInterface.name && !globals->manager)
        globals->manager = static_cast<wl_proxy *>(wl_registry_bind(registry, name, &managerInterface, 1));
}
void globalRemove(void *, wl_registry *, uint32_t) {}

// The keyboard of a user's session in the US layout, and its keys (evdev's codes): Shift, then
// the letters a to x. A keymap of only the keys typed would become XWayland's, and an X client
// that sends a key missing from it (xdotool's Return that starts the flashes) has to bind that
// key in the X server for the moment, which every X client is told of.
const char *const Keymap = "xkb_keymap {\n"
                           "xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
                           "xkb_types { include \"complete\" };\n"
                           "xkb_compat { include \"complete\" };\n"
                           "xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
                           "};\n";
constexpr uint32_t ShiftKey = 42;
constexpr uint32_t LetterKeys[] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38,
                                   50, 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45};

bool exists(const char *path)
{
    return access(path, F_OK) == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: virtualkeys STOP READY\n");
        return 2;
    }
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "virtualkeys: no Wayland compositor\n");
        return 1;
    }
    Globals globals;
    wl_registry *registry = wl_display_get_registry(display);
    static const wl_registry_listener listener = {&global, &globalRemove};
    wl_registry_add_listener(registry, &listener, &globals);
    if (wl_display_roundtrip(display) < 0 || !globals.seat || !globals.manager) {
        std::fprintf(stderr, "virtualkeys: the compositor has no seat or no virtual keyboards\n");
        return 1;
    }
    wl_proxy *keyboard = wl_proxy_marshal_flags(globals.manager, CreateKeyboard, &keyboardInterface, 1, 0,
                                                globals.seat, nullptr);
    // The keymap as a file, with its terminating zero, which the compositor maps.
    const std::string map = Keymap;
    const int fd = memfd_create("virtualkeys", MFD_CLOEXEC);
    if (fd < 0 || write(fd, map.c_str(), map.size() + 1) != ssize_t(map.size() + 1)) {
        std::fprintf(stderr, "virtualkeys: cannot write the keymap\n");
        return 1;
    }
    wl_proxy_marshal_flags(keyboard, SetKeymap, nullptr, 1, 0, uint32_t(WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1), fd,
                           uint32_t(map.size() + 1));
    close(fd);
    const auto start = std::chrono::steady_clock::now();
    const auto press = [&](uint32_t key) {
        for (const uint32_t state : {WL_KEYBOARD_KEY_STATE_PRESSED, WL_KEYBOARD_KEY_STATE_RELEASED}) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            wl_proxy_marshal_flags(keyboard, Key, nullptr, 1, 0, uint32_t(ms.count()), key, state);
        }
        return wl_display_roundtrip(display) >= 0;
    };
    long typed = 0;
    bool typing = false;
    while (!exists(argv[1])) {
        typing = typing || exists(argv[2]);
        if (!press(typing ? LetterKeys[std::size_t(typed) % std::size(LetterKeys)] : ShiftKey)) {
            std::fprintf(stderr, "virtualkeys: the compositor has gone\n");
            return 1;
        }
        typed += typing ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    std::printf("%ld\n", typed);
    std::fflush(stdout);
    // The keyboard stays with the seat until the end.
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
