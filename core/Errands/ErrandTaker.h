#pragma once

#include "platform/desktop/DesktopItem.h"
#include "platform/stage/Geometry.h"

namespace dioravel {

// Takes the errands the user asks for by clicking on the Desktop. Main thread only.
class ErrandTaker {
public:
    virtual ~ErrandTaker() = default;

    // While a job runs; a request then is refused and told in the log.
    virtual bool busy() const = 0;
    // While a drag of the taker's own holds the pointer's button down: presses then are the
    // drag's, not the user's. A taker that never drags never holds it.
    virtual bool holdsPointer() const { return false; }
    // Carries `item` to an empty spot on the Desktop (global screen point, y up).
    virtual void moveTo(const DesktopItem& item, Point spot) = 0;
    // Carries `item` into `folder`.
    virtual void moveInto(const DesktopItem& item, const DesktopItem& folder) = 0;
};

}
