#pragma once

#include "core/Errands/ErrandLog.h"
#include "core/Errands/ErrandTaker.h"

#include <string>

namespace dioravel {

class DesktopSortSettings;
class FishingRunner;
class IconShake;

// The errands the user asks for by clicking: taken by the fisher while the lake is shown, else by
// the avatar's runner; refused while manual errands are off. Main thread only.
class ManualErrands final : public ErrandTaker {
public:
    // Everything given must outlive the object.
    ManualErrands(const DesktopSortSettings& settings, ErrandTaker& runner, FishingRunner& fisher, IconShake& shake,
        ErrandLog log);

    bool busy() const override { return chosen().busy(); }
    // The runner's drags hold the pointer, whoever takes the errands now.
    bool holdsPointer() const override { return m_runner.holdsPointer(); }
    void moveTo(const DesktopItem& item, Point spot) override;
    void moveInto(const DesktopItem& item, const DesktopItem& folder) override;

private:
    ErrandTaker& chosen() const;
    // The taker of a request now, null while manual errands are off. A busy one refuses it: the
    // clicked icon shakes, and the taker tells the refusal in the log.
    ErrandTaker* accept(const std::string& clicked);

    const DesktopSortSettings& m_settings;
    ErrandTaker& m_runner;
    FishingRunner& m_fisher;
    IconShake& m_shake;
    ErrandLog m_log;
};

}
