// What an X error means to the saver. Xlib's default handlers end the process on any error,
// and its handlers are one for the whole process, whoever opened the connection (SDL, the window
// watch, the short look-ups). A request about another client's window can always fail: the window
// went away between our look and our request (a notification closing, a window manager's frame).
// So every protocol error is logged to stderr once per kind and ignored; only an I/O error (the
// server is gone) ends the run, with a message saying so.
#pragma once

namespace win16::display {

// Puts the platform's handlers in place; called before any X connection is opened and again
// after a library (SDL) put its own.
void X11KeepErrorHandlers();

// One claimant may look at each protocol error first (the window watch: errors about the window
// handed in mean it is gone); true when it took the error, which is then not logged. Null to stop.
using X11ErrorClaim = bool (*)(void* owner, unsigned long resource, int errorCode);
void X11SetErrorClaim(X11ErrorClaim claim, void* owner);

}  // namespace win16::display
