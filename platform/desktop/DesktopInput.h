#pragma once

#include "platform/display/Click.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace dioravel {

class Desktop;

// Presses, drags and double-clicks on the Desktop: a press selects the icon under it (or clears
// the selection), pressing and moving more than dragSlop points drags the icon and keeps its new
// place on release, a double-click opens the item. Main thread only.
class DesktopInput {
public:
    static constexpr double dragSlop = 4;

    // `desktop` must outlive the input; `open` opens an item's file.
    DesktopInput(Desktop& desktop, std::function<void(const std::filesystem::path&)> open);

    void press(const Click& click);
    void drag(const PointerDrag& drag);

    bool dragging() const { return m_dragging; }

private:
    struct Held {
        std::string name;
        Point pressed;
        Point centre;
    };

    Desktop& m_desktop;
    std::function<void(const std::filesystem::path&)> m_open;
    std::optional<Held> m_held;
    bool m_dragging = false;
    Point m_last;
};

}
