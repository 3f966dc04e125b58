#include "core/Errands/DesktopSortWatcher.h"

#include "core/Errands/DesktopSortSettings.h"
#include "platform/runloop/MainQueue.h"

namespace dioravel {

DesktopSortWatcher::DesktopSortWatcher(MainQueue& queue, const DesktopSortSettings& settings)
    : m_queue(queue)
    , m_settings(settings)
{
}

DesktopSortWatcher::~DesktopSortWatcher()
{
    m_timer.cancel();
}

void DesktopSortWatcher::start(double every)
{
    m_timer.cancel();
    m_timer = m_queue.every(every, [this] { tick(); });
}

void DesktopSortWatcher::tick()
{
    if (!m_settings.autoSort())
        return;
    std::shared_ptr<SortRunner> lake = fisher.lock();
    std::shared_ptr<SortRunner> runner = errands.lock();
    if ((lake && lake->busy()) || (runner && runner->busy()))
        return;
    if (lake && lake->hasScenes()) {
        lake->sortDesktop(true);
        return;
    }
    if (runner)
        runner->sortDesktop(true);
}

}
