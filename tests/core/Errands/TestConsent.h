#pragma once

// The user's consent to errands and the Desktop's lock as the program gives them to a mover, over a
// settings file and lock files of the test's own: errands allowed, every lock free.

#include "core/Errands/DesktopMover.h"
#include "core/Errands/DesktopSortSettings.h"
#include "platform/files/Defaults.h"
#include "tests/support/TempFolder.h"

#include <memory>
#include <string>

namespace dioravel::test {

struct TestConsent {
    TempFolder folder;
    Defaults defaults { folder / "defaults.json" };
    DesktopSortSettings settings { defaults };
    int locks = 0;

    TestConsent() { settings.setErrandsAllowed(true); }

    // A lock of its own for each mover, so that a mover made to replace another is not kept out.
    std::unique_ptr<DesktopMoverLock> freeLock() { return std::make_unique<DesktopMoverLock>(folder / "locks" / (std::to_string(++locks) + ".lock")); }

    std::shared_ptr<DesktopMover> mover(MainQueue& queue, const std::filesystem::path& desktop, ErrandLog log,
        DesktopMover::Services services = {})
    {
        return std::make_shared<DesktopMover>(queue, desktop, std::move(log), settings, freeLock(), std::move(services));
    }
};

}
