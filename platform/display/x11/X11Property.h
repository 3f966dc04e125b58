#pragma once

#include "platform/display/x11/XTypes.h"

#include <memory>
#include <vector>

namespace dioravel {

// A window property of the given type as the server holds it, or empty (format 0) where it is
// missing, of another type, or the window is gone.
struct X11Property {
    int format = 0;
    unsigned long count = 0;
    std::unique_ptr<unsigned char, int (*)(void*)> data { nullptr, nullptr };

    static X11Property read(XConnection* display, XResourceId window, XAtomId name, XAtomId type, long maxLongs);
    // The values of a format-32 property (atoms, windows, cardinals); empty for any other format.
    static std::vector<unsigned long> readLongs(XConnection* display, XResourceId window, XAtomId name, XAtomId type,
        long maxLongs);
};

}
