/* Another X client, as the X11 and xscreensaver tests need one:
 *   x11_client close WINDOW    asks WINDOW to close (WM_DELETE_WINDOW), as a window manager does
 *   x11_client grab            tries to grab the keyboard: exit 0 when it got it, 1 when refused
 *   x11_client grab-pointer    the same with the pointer
 *   x11_client vanish N WINDOW N times: a window that offers WINDOW a drag (the answer goes to
 *                              it) and one mapped over it (raised over, focus taken back), both
 *                              destroyed at once, before the answers come
 *   x11_client wm-ready        exit 0 when a window manager manages the root window, 1 if not
 *   x11_client cover SECONDS   maps a window over the whole screen for SECONDS, then ends
 *   x11_client cm-ready        exit 0 when a compositing manager runs, 1 if not
 *   x11_client covered override|normal MS
 *                              maps a magenta window over the whole screen (override-redirect, or
 *                              a normal one, put above by lowering the Orvanel windows under it
 *                              once the window manager shows it: a restack as a window manager
 *                              makes), then waits up to MS ms for a window named Orvanel to lie
 *                              above it; prints
 *                              "covered after N ms" or "not covered", and keeps the window until
 *                              stdin closes; exit 0 when covered in time
 *   x11_client host WIDTHxHEIGHT[+X+Y] [pane]
 *                              hands the saver a window, as xscreensaver and its settings preview
 *                              do: maps a plain window there, prints its id (0x...) and then
 *                              takes commands on stdin, one a line: unmap, map, resize
 *                              WIDTHxHEIGHT, destroy (the window goes, the host stays), quit;
 *                              "ok" after each. With "pane" the window is a child of a larger
 *                              frame at 20,30 inside it, as a settings box's preview pane is; a
 *                              resize grows the frame with it and moves the pane to 30,40, as a
 *                              layout does when the settings box is maximised
 * DISPLAY names the server. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int Close(Display* d, Window w) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    if (!XSendEvent(d, w, False, NoEventMask, &e)) return 1;
    XSync(d, False);
    return 0;
}

static int Grab(Display* d) {
    int result = XGrabKeyboard(d, DefaultRootWindow(d), True, GrabModeAsync, GrabModeAsync, CurrentTime);
    printf("%s\n", result == GrabSuccess ? "grabbed" : result == AlreadyGrabbed ? "already grabbed" : "refused");
    if (result == GrabSuccess) XUngrabKeyboard(d, CurrentTime);
    XSync(d, False);
    return result == GrabSuccess ? 0 : 1;
}

static int GrabPointer(Display* d) {
    int result = XGrabPointer(d, DefaultRootWindow(d), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                              CurrentTime);
    printf("%s\n", result == GrabSuccess ? "grabbed" : result == AlreadyGrabbed ? "already grabbed" : "refused");
    if (result == GrabSuccess) XUngrabPointer(d, CurrentTime);
    XSync(d, False);
    return result == GrabSuccess ? 0 : 1;
}

static void Message(Display* d, Window to, const char* type, long l0, long l1, long l2, long l3, long l4) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = to;
    e.xclient.message_type = XInternAtom(d, type, False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, to, False, NoEventMask, &e);
}

static int Quiet(Display* d, XErrorEvent* e) {
    (void)d, (void)e;
    return 0;
}

static int Vanish(Display* d, int times, Window target) {
    XSetErrorHandler(Quiet);
    Atom text = XInternAtom(d, "text/uri-list", False);
    for (int i = 0; i < times; ++i) {
        XSetWindowAttributes attributes;
        attributes.override_redirect = True;
        Window source = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                      CWOverrideRedirect, &attributes);
        Window over = XCreateWindow(d, DefaultRootWindow(d), 10, 10, 100, 100, 0, CopyFromParent, InputOutput,
                                    CopyFromParent, CWOverrideRedirect, &attributes);
        XMapRaised(d, over);
        XSetInputFocus(d, over, RevertToParent, CurrentTime);
        Message(d, target, "XdndEnter", (long)source, 5L << 24, (long)text, 0, 0);
        Message(d, target, "XdndPosition", (long)source, 0, (10L << 16) | 10, CurrentTime,
                (long)XInternAtom(d, "XdndActionCopy", False));
        XDestroyWindow(d, source);
        XDestroyWindow(d, over);
        XSync(d, False);
    }
    return 0;
}

static int WmReady(Display* d) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, DefaultRootWindow(d), &a)) return 1;
    return (a.all_event_masks & SubstructureRedirectMask) ? 0 : 1;
}

static int Cover(Display* d, int seconds) {
    int s = DefaultScreen(d);
    XSetWindowAttributes attributes;
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(d, s);
    Window w = XCreateWindow(d, DefaultRootWindow(d), 0, 0, (unsigned)DisplayWidth(d, s), (unsigned)DisplayHeight(d, s),
                             0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XStoreName(d, w, "cover");
    XMapRaised(d, w);
    XSync(d, False);
    sleep((unsigned)seconds);
    XDestroyWindow(d, w);
    XSync(d, False);
    return 0;
}

static int CmReady(Display* d) {
    char name[32];
    snprintf(name, sizeof name, "_NET_WM_CM_S%d", DefaultScreen(d));
    return XGetSelectionOwner(d, XInternAtom(d, name, False)) != None ? 0 : 1;
}

static long long NowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

/* The child of the root that holds w (w itself, or the window manager's frame around it). */
static Window TopLevel(Display* d, Window w) {
    Window root = 0, parent = 0, *children = NULL;
    unsigned n = 0;
    for (;;) {
        if (!XQueryTree(d, w, &root, &parent, &children, &n)) return w;
        if (children) XFree(children);
        if (parent == root || parent == 0) return w;
        w = parent;
    }
}

/* Whether a viewable window named Orvanel lies above `mine` among the root's children. */
static int OrvanelAbove(Display* d, Window mine) {
    Window root = 0, parent = 0, *children = NULL;
    unsigned n = 0;
    int seenMine = 0, above = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !above; ++i) { /* bottom to top */
        if (children[i] == mine) {
            seenMine = 1;
            continue;
        }
        char* name = NULL;
        XWindowAttributes a;
        if (seenMine && XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
            XFetchName(d, children[i], &name) && name) {
            above = strcmp(name, "Orvanel") == 0;
        }
        if (name) XFree(name);
    }
    if (children) XFree(children);
    return above;
}

static void LowerOrvanel(Display* d) {
    Window root = 0, parent = 0, *children = NULL;
    unsigned n = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return;
    for (unsigned i = 0; i < n; ++i) {
        char* name = NULL;
        if (XFetchName(d, children[i], &name) && name && strcmp(name, "Orvanel") == 0) XLowerWindow(d, children[i]);
        if (name) XFree(name);
    }
    if (children) XFree(children);
}

static int Covered(Display* d, const char* kind, int ms) {
    int s = DefaultScreen(d);
    int override = strcmp(kind, "override") == 0;
    XSetWindowAttributes attributes;
    attributes.override_redirect = override;
    attributes.background_pixel = 0xFF00FF; /* magenta on a 24-bit TrueColor screen */
    attributes.event_mask = StructureNotifyMask;
    Window w = XCreateWindow(d, DefaultRootWindow(d), 0, 0, (unsigned)DisplayWidth(d, s), (unsigned)DisplayHeight(d, s), 0,
                             CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask,
                             &attributes);
    XStoreName(d, w, "magenta");
    XMapRaised(d, w);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapNotify && e.xmap.window == w) break;
    }
    if (!override) LowerOrvanel(d);
    XSync(d, False);
    long long start = NowMs();
    Window top = TopLevel(d, w);
    int covered = 0;
    long long took = 0;
    while (!(covered = OrvanelAbove(d, top)) && (took = NowMs() - start) <= ms) usleep(5000);
    took = NowMs() - start;
    if (covered) printf("covered after %lld ms\n", took);
    else printf("not covered\n");
    fflush(stdout);
    char line[16];
    while (fgets(line, sizeof line, stdin)) {
    }
    return covered && took <= ms ? 0 : 1;
}

static int Host(Display* d, const char* geometry, int pane) {
    unsigned w = 320, h = 240;
    int x = 0, y = 0;
    if (sscanf(geometry, "%ux%u+%d+%d", &w, &h, &x, &y) < 2) {
        fprintf(stderr, "x11_client host: %s is not WIDTHxHEIGHT[+X+Y]\n", geometry);
        return 2;
    }
    XSetWindowAttributes attributes;
    attributes.override_redirect = True; /* placed where asked, under any window manager */
    attributes.background_pixel = WhitePixel(d, DefaultScreen(d));
    Window frame = 0, parent = DefaultRootWindow(d);
    if (pane) {
        frame = XCreateWindow(d, parent, x - 20, y - 30, w + 40, h + 60, 0, CopyFromParent, InputOutput, CopyFromParent,
                              CWOverrideRedirect | CWBackPixel, &attributes);
        XMapWindow(d, frame);
        parent = frame;
        x = 20;
        y = 30;
    }
    Window window = XCreateWindow(d, parent, x, y, w, h, 0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect | CWBackPixel, &attributes);
    XSelectInput(d, window, StructureNotifyMask);
    XMapWindow(d, window);
    for (;;) { /* mapped before anyone is told */
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapNotify) break;
    }
    printf("0x%lx\n", (unsigned long)window);
    fflush(stdout);
    char line[64];
    while (fgets(line, sizeof line, stdin)) {
        if (sscanf(line, "resize %ux%u", &w, &h) == 2) {
            if (frame) {
                XResizeWindow(d, frame, w + 60, h + 80);
                XMoveResizeWindow(d, window, 30, 40, w, h);
            } else {
                XResizeWindow(d, window, w, h);
            }
        }
        else if (strncmp(line, "unmap", 5) == 0) XUnmapWindow(d, window);
        else if (strncmp(line, "map", 3) == 0) XMapWindow(d, window);
        else if (strncmp(line, "destroy", 7) == 0) XDestroyWindow(d, window);
        else if (strncmp(line, "quit", 4) == 0) break;
        XSync(d, False);
        printf("ok\n");
        fflush(stdout);
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: x11_client close WINDOW | grab | grab-pointer | vanish N WINDOW | wm-ready | cover SECONDS | cm-ready | covered KIND MS | host GEOMETRY [pane]\n");
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "x11_client: cannot open the display\n");
        return 2;
    }
    int status = 2;
    if (strcmp(argv[1], "close") == 0 && argc == 3)
        status = Close(d, (Window)strtoul(argv[2], NULL, 0));
    else if (strcmp(argv[1], "grab") == 0)
        status = Grab(d);
    else if (strcmp(argv[1], "grab-pointer") == 0)
        status = GrabPointer(d);
    else if (strcmp(argv[1], "vanish") == 0 && argc == 4)
        status = Vanish(d, atoi(argv[2]), (Window)strtoul(argv[3], NULL, 0));
    else if (strcmp(argv[1], "wm-ready") == 0)
        status = WmReady(d);
    else if (strcmp(argv[1], "cover") == 0 && argc == 3)
        status = Cover(d, atoi(argv[2]));
    else if (strcmp(argv[1], "cm-ready") == 0)
        status = CmReady(d);
    else if (strcmp(argv[1], "covered") == 0 && argc == 4)
        status = Covered(d, argv[2], atoi(argv[3]));
    else if (strcmp(argv[1], "host") == 0 && (argc == 3 || argc == 4))
        status = Host(d, argv[2], argc == 4 && strcmp(argv[3], "pane") == 0);
    else
        fprintf(stderr, "x11_client: unknown command\n");
    XCloseDisplay(d);
    return status;
}
