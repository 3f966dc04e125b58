/*
 * Tests the switches for sorting and errands and the consent to move files, all kept in a JSON
 * defaults file. Unwritten switches read as on, unwritten consent as off. Several settings or
 * Defaults objects share one file to play a later run or another process, and observers note what
 * a getter returns at the moment they are called.
 */
#include "core/Errands/DesktopSortSettings.h"
#include "platform/files/Defaults.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace dioravel;
using dioravel::test::TempFolder;

TEST(DesktopSortSettings, SwitchesAreOnUntilWrittenAndNoSortLastsUntilTheSwitchIsWritten)
{
    TempFolder folder;
    Defaults defaults(folder / "defaults.json");
    DesktopSortSettings settings(defaults);
    std::vector<std::string> heard;
    // Traced: turning auto sort off for this run calls no observer; setManualErrands and
    // setAutoSort(true) each find it still off, and setAutoSort(false) finds it on. That gives the
    // three entries expected below.
    settings.observe([&] { heard.push_back(std::string("auto ") + (settings.autoSort() ? "on" : "off")); });

    EXPECT_TRUE(settings.autoSort());
    EXPECT_TRUE(settings.manualErrands());
    settings.turnAutoSortOffThisRun();
    EXPECT_FALSE(settings.autoSort());
    // Turning it off for this run leaves the stored switch on, so it doesn't outlast the run.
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

TEST(DesktopSortSettings, ErrandsAreAllowedOnlyByConsentOrAnAutoSortSwitchedOnBefore)
{
    struct Case {
        const char* stored;
        bool allowed;
    };
    // With no consent stored, a stored auto sort that is on counts as consent. A stored
    // errandsAllowed decides alone, so its false wins over auto sort.
    const Case cases[] {
        { "{}", false },
        { R"({"havrelle.autoSort": true})", true },
        { R"({"havrelle.autoSort": false})", false },
        { R"({"havrelle.manualErrands": true})", false },
        { R"({"havrelle.autoSort": true, "havrelle.errandsAllowed": false})", false },
        { R"({"havrelle.errandsAllowed": true})", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        TempFolder folder;
        std::ofstream(folder / "defaults.json") << c.stored;
        Defaults defaults(folder / "defaults.json");
        EXPECT_EQ(DesktopSortSettings(defaults).errandsAllowed(), c.allowed);
    }
}

TEST(DesktopSortSettings, ConsentIsItsOwnSwitchAndIsReadAnew)
{
    TempFolder folder;
    Defaults defaults(folder / "defaults.json");
    DesktopSortSettings settings(defaults);
    std::vector<bool> heard;
    settings.observe([&] { heard.push_back(settings.errandsAllowed()); });
    // Auto sort switched on after the consent existed is no consent, in this run or the next.
    settings.setAutoSort(false);
    settings.setAutoSort(true);
    EXPECT_FALSE(settings.errandsAllowed());
    EXPECT_FALSE(DesktopSortSettings(defaults).errandsAllowed());

    // Another process (--ask-accessibility) gives it through the same file.
    Defaults(folder / "defaults.json").setBoolean(DesktopSortSettings::allowedKey, true);
    EXPECT_TRUE(settings.errandsAllowed());
    // The observer runs while consent still reads true, so its last entry differs from what the
    // getter returns afterwards.
    settings.setErrandsAllowed(false);
    EXPECT_FALSE(settings.errandsAllowed());
    // Observers hear before the write.
    EXPECT_EQ(heard.back(), true);
}
