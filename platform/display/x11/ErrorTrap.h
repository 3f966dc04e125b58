#pragma once

#include <X11/Xlib.h>

namespace dioravel {

// Xlib reports failed requests through one process-wide handler, which by default ends the
// program. Ours logs the error instead; while an ErrorTrap lives, errors are recorded for the
// code that made the requests. Main thread only; traps do not nest.
class ErrorTrap {
public:
    // Installs the logging handler; called once a connection is open.
    static void installHandler();

    explicit ErrorTrap(::Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits for the server to handle every request so far; the first error code, or 0 (Success).
    int sync();

private:
    ::Display* m_display;
};

}
