/*
 * Gives a press to the errands and then to the icons, and opens an item only if no errand took
 * that press.
 */
#include "core/App/Run/DesktopClicks.h"

#include "core/App/Run/DesktopErrands.h"
#include "platform/desktop/ItemOpener.h"

namespace dioravel {

DesktopClicks::DesktopClicks(Desktop& desktop, DesktopErrands& errands)
    : m_errands(errands)
    , m_icons(desktop, [this](const std::filesystem::path& item) { open(item); })
{
}

void DesktopClicks::press(const Click& click)
{
    // Stored before the icons see the press, because open() reads it when they call back.
    m_takenByErrand = m_errands.press(click);
    m_icons.press(click);
}

void DesktopClicks::open(const std::filesystem::path& item) const
{
    if (!m_takenByErrand)
        ItemOpener::open(item);
}

}
