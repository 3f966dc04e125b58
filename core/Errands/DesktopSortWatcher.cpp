/*
 * Keeps a repeating timer in step with the auto-sort switch and turns each tick into at most one
 * quiet sort request. A settings change only queues follow(), which reads the switch after the
 * write. tick() reads it again.
 */
#include "core/Errands/DesktopSortWatcher.h"

#include "core/Errands/DesktopSortSettings.h"
#include "platform/runloop/MainQueue.h"

namespace dioravel {

DesktopSortWatcher::DesktopSortWatcher(MainQueue& queue, DesktopSortSettings& settings)
    : m_queue(queue)
    , m_settings(settings)
    // Observers hear of a change before it is written: it is followed once the write is done.
    , m_observer(settings.observe([this] { m_followUp = m_queue.after(0, [this] { follow(); }); }))
{
}

DesktopSortWatcher::~DesktopSortWatcher()
{
    m_settings.stopObserving(m_observer);
    m_timer.cancel();
    m_followUp.cancel();
}

void DesktopSortWatcher::start(double every)
{
    m_every = every;
    // Cancelled first because follow() leaves an active timer alone, and the new interval would
    // then not take effect.
    m_timer.cancel();
    follow();
}

void DesktopSortWatcher::follow()
{
    if (!m_settings.autoSort())
        m_timer.cancel();
    else if (!m_timer.active())
        m_timer = m_queue.every(m_every, [this] { tick(); });
}

void DesktopSortWatcher::tick()
{
    if (!m_settings.autoSort()) {
        m_timer.cancel();
        return;
    }
    std::shared_ptr<SortRunner> lake = fisher.lock();
    std::shared_ptr<SortRunner> runner = errands.lock();
    // A busy runner costs only this tick; the next one tries again.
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
