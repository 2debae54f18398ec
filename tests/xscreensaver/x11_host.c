/* A program that hands the saver a window, as xscreensaver and its settings preview do:
 *   x11_host WIDTHxHEIGHT+X+Y [pane]
 * maps a plain window there, prints its id (0x...) and then takes commands on stdin, one a line:
 *   unmap, map, resize WIDTHxHEIGHT, destroy (the window goes, the host stays), quit.
 * With "pane" the window is a child of a larger frame at 20,30 inside it, as a settings box's
 * preview pane is; a resize grows the frame with it and moves the pane to 30,40, as a layout
 * does when the settings box is maximised.
 * DISPLAY names the server. */
#include <X11/Xlib.h>

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    unsigned w = 320, h = 240;
    int x = 0, y = 0;
    if (argc > 1 && sscanf(argv[1], "%ux%u+%d+%d", &w, &h, &x, &y) < 2) {
        fprintf(stderr, "usage: x11_host WIDTHxHEIGHT[+X+Y]\n");
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "x11_host: no X display\n");
        return 1;
    }
    int pane = argc > 2 && strcmp(argv[2], "pane") == 0;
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
    XCloseDisplay(d);
    return 0;
}
