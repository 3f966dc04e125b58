#pragma once

#include "platform/desktop/DesktopInput.h"
#include "platform/display/Click.h"

#include <filesystem>

namespace dioravel {

class Desktop;
class DesktopErrands;

// The one owner of a press on the Desktop: the errands look at it first, then the icons select,
// drag or open by it; a double-click that an errand took does not open the folder under it.
// Main thread only.
class DesktopClicks {
public:
    // `desktop` and `errands` must outlive the object.
    DesktopClicks(Desktop& desktop, DesktopErrands& errands);

    void press(const Click& click);
    void drag(const PointerDrag& drag) { m_icons.drag(drag); }

private:
    void open(const std::filesystem::path& item) const;

    DesktopErrands& m_errands;
    DesktopInput m_icons;
    // The press being handled went to an errand.
    bool m_takenByErrand = false;
};

}
