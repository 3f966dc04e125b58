#include "core/App/Run/IconShake.h"

#include "platform/desktop/Desktop.h"
#include "platform/runloop/MainQueue.h"

namespace dioravel {

IconShake::IconShake(MainQueue& queue, Desktop& desktop)
    : m_queue(queue)
    , m_desktop(desktop)
{
}

IconShake::~IconShake()
{
    m_timer.cancel();
    putBack();
}

void IconShake::shake(const std::string& name)
{
    putBack();
    const DesktopIcon* icon = m_desktop.icon(name);
    if (!icon)
        return;
    m_name = name;
    m_home = m_shown = icon->centre;
    m_step = 0;
    m_timer = m_queue.every(step, [this] { next(); });
    next();
}

void IconShake::next()
{
    const DesktopIcon* icon = m_name ? m_desktop.icon(*m_name) : nullptr;
    // Moved or gone meanwhile: the shake is over, and the icon stays where it is now.
    if (!icon || icon->centre != m_shown)
        m_name.reset();
    if (!m_name || m_step == offsets.size()) {
        m_timer.cancel();
        putBack();
        return;
    }
    m_shown = { m_home.x + offsets[m_step++], m_home.y };
    m_desktop.showAt(*m_name, m_shown);
}

// Only an icon still where the shake showed it goes home: one moved meanwhile keeps its new place.
void IconShake::putBack()
{
    if (!m_name)
        return;
    const DesktopIcon* icon = m_desktop.icon(*m_name);
    if (icon && icon->centre == m_shown)
        m_desktop.showAt(*m_name, m_home);
    m_name.reset();
}

}
