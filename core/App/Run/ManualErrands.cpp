/*
 * Passes each clicked move to one of two takers: accept() checks the setting, picks the taker
 * through chosen() and returns it for moveTo() or moveInto() to call.
 */
#include "core/App/Run/ManualErrands.h"

#include "core/App/Run/IconShake.h"
#include "core/Errands/DesktopSortSettings.h"
#include "core/Lake/FishingRunner.h"

namespace dioravel {

ManualErrands::ManualErrands(const DesktopSortSettings& settings, ErrandTaker& runner, FishingRunner& fisher,
    IconShake& shake, ErrandLog log)
    : m_settings(settings)
    , m_runner(runner)
    , m_fisher(fisher)
    , m_shake(shake)
    , m_log(std::move(log))
{
}

ErrandTaker& ManualErrands::chosen() const
{
    // Asked anew at each call, so no choice of taker is kept between requests.
    return m_fisher.hasScenes() ? static_cast<ErrandTaker&>(m_fisher) : m_runner;
}

ErrandTaker* ManualErrands::accept(const std::string& clicked)
{
    if (!m_settings.manualErrands()) {
        m_log("errand: manual errands are off");
        return nullptr;
    }
    ErrandTaker& taker = chosen();
    if (taker.busy())
        m_shake.shake(clicked);
    // A busy taker is returned too, not null, so the request still reaches it after the shake
    // starts.
    return &taker;
}

void ManualErrands::moveTo(const DesktopItem& item, Point spot)
{
    if (ErrandTaker* taker = accept(item.name))
        taker->moveTo(item, spot);
}

void ManualErrands::moveInto(const DesktopItem& item, const DesktopItem& folder)
{
    // The folder counts as the clicked icon, so it shakes when the taker is busy, not the item.
    if (ErrandTaker* taker = accept(folder.name))
        taker->moveInto(item, folder);
}

}
