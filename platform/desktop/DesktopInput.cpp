/*
 * Turns left-button presses and the drags after them into selecting, opening and moving icons. A
 * press on an icon records what is held, and drag events work from that record until the release;
 * with nothing held they do nothing. Each centre is computed from the press, not from the event
 * before, so rounding never adds up.
 */
#include "platform/desktop/DesktopInput.h"

#include "platform/base/Log.h"
#include "platform/desktop/Desktop.h"

#include <cmath>

namespace dioravel {

DesktopInput::DesktopInput(Desktop& desktop, std::function<void(const std::filesystem::path&)> open)
    : m_desktop(desktop)
    , m_open(std::move(open))
{
}

void DesktopInput::press(const Click& click)
{
    if (click.button != Click::Button::Left)
        return;
    m_held.reset();
    m_dragging = false;
    auto index = m_desktop.iconAt(click.location);
    if (!index) {
        m_desktop.select(std::nullopt);
        return;
    }
    const DesktopIcon& icon = m_desktop.icons()[*index];
    // Copied, because select calls listeners and the reference may not outlive a reload.
    std::string name = icon.name;
    // The second press of a double-click on the item the first one selected.
    if (click.count == 2 && m_desktop.selected() == name) {
        if (m_open)
            m_open(m_desktop.folder() / name);
        return;
    }
    m_held = Held { name, click.location, icon.centre };
    m_desktop.select(name);
}

void DesktopInput::drag(const PointerDrag& drag)
{
    if (!m_held)
        return;
    Point moved = drag.location - m_held->pressed;
    // A move of (2, 3) is about 3.6 points and still a click; (3, 4) is 5 and starts a drag.
    if (!m_dragging && std::hypot(moved.x, moved.y) <= dragSlop) {
        if (drag.phase == PointerDrag::Phase::released)
            m_held.reset();
        return;
    }
    // Stays set until the release, so coming back near the start still moves the icon.
    m_dragging = true;
    // Whole points, as positions are kept.
    Point centre { std::round(m_held->centre.x + moved.x), std::round(m_held->centre.y + moved.y) };
    if (drag.phase == PointerDrag::Phase::moved) {
        m_desktop.showAt(m_held->name, centre);
        return;
    }
    if (auto failed = m_desktop.setPosition(m_held->name, centre))
        Log::topic("desktop", "couldn't keep the place of " + m_held->name + ": " + *failed);
    m_held.reset();
    m_dragging = false;
}

}
