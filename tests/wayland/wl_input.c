/* The Wayland tests' own input client: a virtual keyboard and pointer on a wlroots compositor,
 * and an overlay-layer bar as notifications make them. It reads one command a line on stdin and
 * answers each with "ok" (or "error: ...") on stdout once the compositor has taken it (after a
 * roundtrip), so a test knows its input has been delivered before it looks for the effect. A
 * virtual keyboard's modifiers are the client's to send: they follow the keys pressed.
 *
 *   keyboard | nokeyboard          a virtual keyboard (US layout) comes, or goes
 *   pointer                        a virtual pointer comes
 *   abs X Y W H                    the pointer to (X, Y) of a W x H desktop
 *   move DX DY                     the pointer moves by (DX, DY)
 *   click [left|right|middle]      a button pressed and released
 *   key NAME[+NAME...]             keys by XKB keysym name, pressed in order, released in reverse
 *   down NAME | up NAME            one key pressed, or released (held between: the compositor repeats it)
 *   type TEXT                      letters, digits and spaces, one key each
 *   overlay W H [top|overlay] [N]  a red bar W x H at the top of output N (0, 1...; else the
 *                                  compositor's choice), on the overlay layer or the top one
 */
#define _GNU_SOURCE
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
/* The protocol's get_layer_surface request has an argument called namespace, which is a keyword in
   C++. Renaming it just while the header is read lets the declarations compile as either language. */
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

/* The objects from here to pointer_manager are bound in global() during main's first roundtrip.
   One that the compositor does not offer stays NULL, so the commands test for it and answer with
   an error. */
static struct wl_display *display;
static struct wl_seat *seat;
static struct wl_shm *shm;
static struct wl_compositor *compositor;
static struct zwlr_layer_shell_v1 *layer_shell;
static struct zwp_virtual_keyboard_manager_v1 *keyboard_manager;
static struct zwlr_virtual_pointer_manager_v1 *pointer_manager;
static struct zwp_virtual_keyboard_v1 *keyboard;
static struct zwlr_virtual_pointer_v1 *pointer;
/* Kept in the order the compositor announces them, which is what N in the overlay command counts. */
static struct wl_output *outputs[8];
static int output_count;
/* Compiled by the first make_keyboard and kept when the keyboard goes. key_of reads it without a
   check, so its callers make sure first that there is a keyboard. */
static struct xkb_keymap *keymap;
static struct xkb_state *key_state;  /* the modifiers, which a virtual keyboard must send itself */

/* Called once for each object the compositor announces. The versions bound are fixed and the
   announced one is ignored, so the compositor must offer at least these: 4 for wl_compositor, 1
   for the others. */
static void global(void *data, struct wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    (void)data;
    (void)version;
    /* With several seats the first one wins, and the virtual keyboard and pointer both join it. */
    if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, wl_output_interface.name) == 0 && output_count < 8)
        outputs[output_count++] = wl_registry_bind(registry, name, &wl_output_interface, 1);
    else if (strcmp(interface, wl_shm_interface.name) == 0)
        shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    else if (strcmp(interface, wl_compositor_interface.name) == 0)
        compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 4);
    else if (strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0)
        layer_shell = wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1);
    else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        keyboard_manager = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
    else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        pointer_manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
}

/* The listener needs an entry for this event, but nothing is unbound: an output that goes keeps
   its slot, so the numbers of the others do not shift. */
static void global_remove(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

/* Milliseconds for the event timestamps, which have no fixed starting point in the protocol. 12 s
   and 345678901 ns give 12345; the cast makes the count wrap after about 49 days. */
static uint32_t now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

/* Returns NULL when the keyboard is ready, else the error text, as the other command functions do.
   The keymap has to reach the compositor before the first key, since a key sent without one is a
   protocol error, so both requests are made here together. */
static const char *make_keyboard(void)
{
    if (!keyboard_manager || !seat)
        return "the compositor has no virtual keyboards";
    struct xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    struct xkb_rule_names names = {NULL, "pc105", "us", NULL, NULL};
    if (!keymap)
        keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_context_unref(context);
    if (!keymap)
        return "no US keymap";
    char *text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    /* The keymap is passed as a C string, so the size counts its terminating NUL too. */
    size_t size = strlen(text) + 1;
    int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text, size) != (ssize_t)size) {
        free(text);
        return "no memory for the keymap";
    }
    free(text);
    /* A new keyboard starts with a new state, so a modifier still held on an earlier one is not
       carried over. */
    if (key_state)
        xkb_state_unref(key_state);
    key_state = xkb_state_new(keymap);
    keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboard_manager, seat);
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
    /* libwayland duplicates the descriptor when it queues the request, so ours can be closed
       before anything has been sent. */
    close(fd);
    return NULL;
}

/* The evdev code of the key that types keysym `sym` on the US layout, and whether Shift is needed. */
static int key_of(xkb_keysym_t sym, int *shift)
{
    xkb_keycode_t min = xkb_keymap_min_keycode(keymap), max = xkb_keymap_max_keycode(keymap);
    /* The unshifted level is searched over all the keys before the shifted one, so a symbol found
       on both is typed without Shift. With the US layout, a is found at level 0 and A at level 1
       of the same key. */
    for (int level = 0; level < 2; ++level)
        for (xkb_keycode_t code = min; code <= max; ++code) {
            const xkb_keysym_t *syms;
            int n = xkb_keymap_key_get_syms_by_level(keymap, code, 0, (xkb_level_index_t)level, &syms);
            for (int i = 0; i < n; ++i)
                if (syms[i] == sym) {
                    *shift = level;
                    /* XKB keycodes are the evdev codes plus 8, and the protocol wants evdev codes:
                       the A key is 38 in the keymap and 30 on the wire. press adds the 8 back for
                       key_state. */
                    return (int)code - 8;
                }
        }
    return -1;
}

/* Sends one key event and then follows it in key_state, so that the modifiers sent are those after
   the key. Pressing Shift changes the depressed modifiers and sends them; pressing a letter
   changes none and sends the key alone. Both keyboard and key_state must exist. */
static void press(int code, int down)
{
    zwp_virtual_keyboard_v1_key(keyboard, now_ms(), (uint32_t)code, down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    enum xkb_state_component changed = xkb_state_update_key(key_state, (xkb_keycode_t)code + 8, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    if (changed & (XKB_STATE_MODS_DEPRESSED | XKB_STATE_MODS_LATCHED | XKB_STATE_MODS_LOCKED | XKB_STATE_LAYOUT_EFFECTIVE))
        zwp_virtual_keyboard_v1_modifiers(keyboard, xkb_state_serialize_mods(key_state, XKB_STATE_MODS_DEPRESSED),
                                          xkb_state_serialize_mods(key_state, XKB_STATE_MODS_LATCHED),
                                          xkb_state_serialize_mods(key_state, XKB_STATE_MODS_LOCKED),
                                          xkb_state_serialize_layout(key_state, XKB_STATE_LAYOUT_EFFECTIVE));
}

/* Presses a chord such as Control_L+c. strtok cuts the caller's buffer up in place, and at most
   eight names are taken. */
static const char *keys(char *chord)
{
    if (!keyboard)
        return "no keyboard";
    int codes[8], count = 0;
    /* Every name is looked up before the first key goes down, so an unknown one leaves nothing
       pressed. What key_of says about Shift is not used, because a chord names its own modifiers. */
    for (char *name = strtok(chord, "+"); name && count < 8; name = strtok(NULL, "+")) {
        xkb_keysym_t sym = xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS);
        int shift = 0;
        int code = sym == XKB_KEY_NoSymbol ? -1 : key_of(sym, &shift);
        if (code < 0)
            return "no such key";
        codes[count++] = code;
    }
    for (int i = 0; i < count; ++i)
        press(codes[i], 1);
    /* In reverse, so that in Control_L+c the c goes up while Control is still held. */
    for (int i = count - 1; i >= 0; --i)
        press(codes[i], 0);
    return NULL;
}

/* Characters are looked up and typed one by one, so when one has no key, those before it have
   already been sent. */
static const char *type(const char *text)
{
    if (!keyboard)
        return "no keyboard";
    /* Shift's own key is wanted here, not whether it needs Shift, so that answer goes into a
       throwaway int. */
    int shift_code = key_of(XKB_KEY_Shift_L, &(int){0});
    for (const char *c = text; *c; ++c) {
        int shift = 0;
        int code = key_of(xkb_utf32_to_keysym((uint32_t)(unsigned char)*c), &shift);
        if (code < 0)
            return "a character no key types";
        /* Shift is held around this one character: A sends Shift down, a down, a up, Shift up, and
           press sends the modifiers at both ends. */
        if (shift)
            press(shift_code, 1);
        press(code, 1);
        press(code, 0);
        if (shift)
            press(shift_code, 0);
    }
    return NULL;
}

/* The overlay bar: configured, then shown red. */
static struct zwlr_layer_surface_v1 *bar;
static struct wl_surface *bar_surface;
/* The size starts as the one asked for and may be replaced by bar_configure; bar_configured is
   what the wait in overlay() looks at. */
static int bar_width, bar_height, bar_configured;

static void bar_configure(void *data, struct zwlr_layer_surface_v1 *surface, uint32_t serial, uint32_t w, uint32_t h)
{
    (void)data;
    /* The acknowledgement must come before the commit that answers this configure, the one with
       the buffer. */
    zwlr_layer_surface_v1_ack_configure(surface, serial);
    /* Zero means that the compositor leaves this dimension to the client, so the size asked for
       stays. */
    if (w)
        bar_width = (int)w;
    if (h)
        bar_height = (int)h;
    bar_configured = 1;
}

static void bar_closed(void *data, struct zwlr_layer_surface_v1 *surface)
{
    (void)data;
    (void)surface;
}

static const struct zwlr_layer_surface_v1_listener bar_listener = {bar_configure, bar_closed};

/* Follows the layer-shell order: create the surface, set its size and anchor, commit it without a
   buffer, wait for the configure, and only then attach pixels of the agreed size. */
static const char *overlay(int w, int h, const char *layer, int output)
{
    if (!layer_shell || !compositor || !shm)
        return "the compositor has no layer shell";
    bar_width = w;
    bar_height = h;
    bar_surface = wl_compositor_create_surface(compositor);
    /* An output number out of range, and the -1 that command() passes when none is given, become
       NULL, which leaves the choice to the compositor. */
    struct wl_output *on = output >= 0 && output < output_count ? outputs[output] : NULL;
    uint32_t which = strcmp(layer, "top") == 0 ? ZWLR_LAYER_SHELL_V1_LAYER_TOP : ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY;
    bar = zwlr_layer_shell_v1_get_layer_surface(layer_shell, bar_surface, on, which, "notification");
    zwlr_layer_surface_v1_add_listener(bar, &bar_listener, NULL);
    zwlr_layer_surface_v1_set_size(bar, (uint32_t)w, (uint32_t)h);
    /* Anchored to the top edge alone, the bar is centred across the output. */
    zwlr_layer_surface_v1_set_anchor(bar, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP);
    /* This commit has no buffer and asks for the first configure. Attaching a buffer before that
       arrives is a protocol error. */
    wl_surface_commit(bar_surface);
    /* Dispatching runs bar_configure when its event comes in; a negative result means that the
       connection is lost. */
    while (!bar_configured)
        if (wl_display_dispatch(display) < 0)
            return "the compositor went away";
    /* Four bytes a pixel and no padding between rows: 300 x 40 takes 48000 bytes, with a stride of
       1200. */
    size_t bytes = (size_t)bar_width * (size_t)bar_height * 4;
    int fd = memfd_create("bar", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, (off_t)bytes) != 0)
        return "no memory for the bar";
    uint32_t *pixels = mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED)
        return "no memory for the bar";
    /* Full red; the top byte is ignored in XRGB8888. */
    for (size_t i = 0; i < bytes / 4; ++i)
        pixels[i] = 0xFFFF0000u;
    struct wl_shm_pool *pool = wl_shm_create_pool(shm, fd, (int32_t)bytes);
    struct wl_buffer *buffer = wl_shm_pool_create_buffer(pool, 0, bar_width, bar_height, bar_width * 4, WL_SHM_FORMAT_XRGB8888);
    /* The buffer keeps the pool's memory alive in the compositor, so the pool and the descriptor
       can go at once. */
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_surface_attach(bar_surface, buffer, 0, 0);
    wl_surface_damage(bar_surface, 0, 0, bar_width, bar_height);
    wl_surface_commit(bar_surface);
    return NULL;
}

/* Runs one line and returns NULL for ok or the error text. Where the arguments or the pointer are
   part of the condition, a line that fails them falls through to the message at the end. */
static const char *command(char *line)
{
    char word[32] = "", rest[512] = "";
    /* The widths leave room for the terminating NUL in each array. The rest keeps its inner
       spaces, which type needs, but loses those before it, and stays empty when the line is a
       single word. */
    sscanf(line, "%31s %511[^\n]", word, rest);
    int a = 0, b = 0, c = 0, d = 0;
    if (strcmp(word, "keyboard") == 0)
        return keyboard ? NULL : make_keyboard();
    if (strcmp(word, "nokeyboard") == 0) {
        if (keyboard)
            zwp_virtual_keyboard_v1_destroy(keyboard);
        keyboard = NULL;
        return NULL;
    }
    if (strcmp(word, "pointer") == 0) {
        if (!pointer_manager)
            return "the compositor has no virtual pointers";
        if (!pointer)
            pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointer_manager, seat);
        return NULL;
    }
    if (strcmp(word, "abs") == 0 && sscanf(rest, "%d %d %d %d", &a, &b, &c, &d) == 4 && pointer) {
        zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)a, (uint32_t)b, (uint32_t)c, (uint32_t)d);
        /* A frame ends a group of pointer events that belong together. */
        zwlr_virtual_pointer_v1_frame(pointer);
        return NULL;
    }
    if (strcmp(word, "move") == 0 && sscanf(rest, "%d %d", &a, &b) == 2 && pointer) {
        /* Wayland's fixed point has 8 fractional bits, so 5 is sent as 1280. */
        zwlr_virtual_pointer_v1_motion(pointer, now_ms(), wl_fixed_from_int(a), wl_fixed_from_int(b));
        zwlr_virtual_pointer_v1_frame(pointer);
        return NULL;
    }
    if (strcmp(word, "click") == 0 && pointer) {
        /* Any other word, or none, means the left button. */
        uint32_t button = strcmp(rest, "right") == 0 ? BTN_RIGHT : strcmp(rest, "middle") == 0 ? BTN_MIDDLE : BTN_LEFT;
        zwlr_virtual_pointer_v1_button(pointer, now_ms(), button, WL_POINTER_BUTTON_STATE_PRESSED);
        zwlr_virtual_pointer_v1_frame(pointer);
        /* The release gets a frame of its own, so that press and release arrive as two separate
           steps. */
        zwlr_virtual_pointer_v1_button(pointer, now_ms(), button, WL_POINTER_BUTTON_STATE_RELEASED);
        zwlr_virtual_pointer_v1_frame(pointer);
        return NULL;
    }
    if (strcmp(word, "key") == 0)
        return keys(rest);
    if ((strcmp(word, "down") == 0 || strcmp(word, "up") == 0) && keyboard) {
        int shift = 0;
        xkb_keysym_t sym = xkb_keysym_from_name(rest, XKB_KEYSYM_NO_FLAGS);
        int code = sym == XKB_KEY_NoSymbol ? -1 : key_of(sym, &shift);
        if (code < 0)
            return "no such key";
        /* Only one half of a keystroke is sent, so after down the key stays held until an up names
           it. */
        press(code, strcmp(word, "down") == 0);
        return NULL;
    }
    if (strcmp(word, "type") == 0)
        return type(rest);
    char layer[16] = "overlay";
    /* Two numbers are enough: the layer then stays "overlay" and the output -1. The output is read
       fourth, so it needs a layer word before it, as in overlay 300 40 top 1. */
    c = -1;
    if (strcmp(word, "overlay") == 0 && sscanf(rest, "%d %d %15s %d", &a, &b, layer, &c) >= 2)
        return overlay(a, b, layer, c);
    return "unknown command (or no pointer)";
}

int main(void)
{
    display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "wl_input: no compositor at WAYLAND_DISPLAY\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    /* The announcements arrive during this roundtrip, so the globals are bound before the first
       command is read. */
    wl_display_roundtrip(display);
    char line[600];
    while (fgets(line, sizeof line, stdin)) {
        const char *error = command(line);
        /* Sends what the command queued and waits until the compositor has handled it, so the
           answer below is not early. A lost connection replaces the command's own result. */
        if (wl_display_roundtrip(display) < 0)
            error = "the compositor went away";
        if (error)
            printf("error: %s\n", error);
        else
            printf("ok\n");
        /* Output to a pipe is buffered in full, so without this a test waiting for its answer
           would hang. */
        fflush(stdout);
    }
    wl_display_disconnect(display);
    return 0;
}
