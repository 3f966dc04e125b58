/*
 * Sends Xlib's errors to the log or, while a trap lives, into a single recorded code. The handler
 * is given only the display and the event, so it and the trap meet in two file-level variables.
 */
#include "platform/display/x11/ErrorTrap.h"

#include "platform/base/Log.h"

#include <cassert>
#include <string>

namespace dioravel {

namespace {

ErrorTrap* activeTrap = nullptr;
int trappedCode = Success;

int handleError(::Display* display, XErrorEvent* event)
{
    if (activeTrap) {
        // Later errors are dropped unlogged; sync() reports the first.
        if (trappedCode == Success)
            trappedCode = event->error_code;
        return 0;
    }
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    Log::topic("x11", std::string(text) + " (request " + std::to_string(event->request_code) + "." + std::to_string(event->minor_code) + ")");
    return 0;
}

// Xlib ends the process once this returns; the line says why in our log rather than on stderr.
int handleLostConnection(::Display*)
{
    Log::topic("x11", "the connection to the X server is lost");
    return 0;
}

}

void ErrorTrap::installHandler()
{
    XSetErrorHandler(handleError);
    XSetIOErrorHandler(handleLostConnection);
}

ErrorTrap::ErrorTrap(::Display* display)
    : m_display(display)
{
    assert(!activeTrap);
    // Requests are answered asynchronously: errors of earlier ones must arrive before the trap is
    // active, or they would be blamed on its owner.
    XSync(m_display, False);
    activeTrap = this;
    trappedCode = Success;
}

ErrorTrap::~ErrorTrap()
{
    // Collects errors of requests made since the last sync(), which would otherwise reach the log.
    XSync(m_display, False);
    activeTrap = nullptr;
    trappedCode = Success;
}

int ErrorTrap::sync()
{
    XSync(m_display, False);
    return trappedCode;
}

}
