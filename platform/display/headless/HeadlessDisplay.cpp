/*
 * Keeps the screen list in memory and passes the screen changes, clicks and drags its caller
 * reports straight to the registered handlers; an event without a handler is dropped.
 */
#include "platform/display/headless/HeadlessDisplay.h"

#include "platform/display/headless/HeadlessWindow.h"

namespace dioravel {

HeadlessDisplay::HeadlessDisplay(MainQueue& queue, std::vector<Screen> screens)
    : m_queue(queue)
    , m_screens(std::move(screens))
{
}

std::unique_ptr<Window> HeadlessDisplay::makeWindow(const Screen& screen)
{
    return std::make_unique<HeadlessWindow>(screen, m_queue, ++m_windowCount);
}

void HeadlessDisplay::setScreens(std::vector<Screen> screens)
{
    if (screens == m_screens)
        return;
    // The new list is stored first, so a handler that calls screens() already gets it.
    m_screens = std::move(screens);
    if (m_screensChanged)
        m_screensChanged();
}

void HeadlessDisplay::drag(const PointerDrag& drag)
{
    if (m_drag)
        m_drag(drag);
}

void HeadlessDisplay::click(const Click& click)
{
    if (m_click)
        m_click(click);
}

}
