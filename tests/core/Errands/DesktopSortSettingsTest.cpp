#include "core/Errands/DesktopSortSettings.h"
#include "platform/files/Defaults.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace dioravel;
using dioravel::test::TempFolder;

TEST(DesktopSortSettings, SwitchesAreOnUntilWrittenAndNoSortLastsUntilTheSwitchIsWritten)
{
    TempFolder folder;
    Defaults defaults(folder / "defaults.json");
    DesktopSortSettings settings(defaults);
    std::vector<std::string> heard;
    settings.observe([&] { heard.push_back(std::string("auto ") + (settings.autoSort() ? "on" : "off")); });

    EXPECT_TRUE(settings.autoSort());
    EXPECT_TRUE(settings.manualErrands());
    settings.turnAutoSortOffThisRun();
    EXPECT_FALSE(settings.autoSort());
    EXPECT_TRUE(defaults.boolean(DesktopSortSettings::autoSortKey));

    settings.setManualErrands(false);
    EXPECT_FALSE(settings.manualErrands());
    EXPECT_FALSE(settings.autoSort());
    settings.setAutoSort(true);
    EXPECT_TRUE(settings.autoSort());
    EXPECT_FALSE(settings.autoSortOffThisRun());
    settings.setAutoSort(false);
    EXPECT_FALSE(settings.autoSort());
    // Observers hear before the write.
    EXPECT_EQ(heard, (std::vector<std::string> { "auto off", "auto off", "auto on" }));
    EXPECT_FALSE(DesktopSortSettings(defaults).autoSort());
}
