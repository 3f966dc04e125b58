#include "core/App/Studio/StudioTray.h"
#include "core/HalfWorld/Foundation/WorldLibrary.h"
#include "core/Sound/MoodSoundtrack.h"
#include "platform/audio/NullAudioDevice.h"
#include "tests/core/App/Studio/StudioFixture.h"
#include "tests/support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace dioravel;

namespace {

// Fishing as the program's errands answer it: refused while errands are not allowed.
class TrayFishing final : public DesktopControl {
public:
    explicit TrayFishing(const DesktopSortSettings& sorting)
        : m_sorting(sorting)
    {
    }
    void show(AppDelegate&) override { }
    void setUpErrands(AppDelegate&) override { }
    void rewireErrands(AppDelegate&) override { }
    Result<void> goFishing(AppDelegate&) override
    {
        if (!m_sorting.errandsAllowed())
            return Error { "Fishing is off: the avatar may not move files on your Desktop yet." };
        ++fished;
        return {};
    }

    int fished = 0;

private:
    const DesktopSortSettings& m_sorting;
};

class StudioTrayTest : public dioravel::testing::StudioFixture {
protected:
    void SetUp() override
    {
        services.desktop = &fishing;
        StudioFixture::SetUp();
    }

    StudioTray makeTray()
    {
        StudioTray::Services services;
        services.otherWallpapers = [this] { return others; };
        services.terminate = [this](pid_t pid) { terminated.push_back(pid); };
        services.wallpapersElsewhere = [this] { return elsewhere; };
        return StudioTray(display, *host, *delegate, services);
    }

    static const MenuItem& titled(const std::vector<MenuItem>& items, std::string_view title)
    {
        auto found = std::ranges::find(items, title, &MenuItem::title);
        EXPECT_NE(found, items.end()) << title;
        return *found;
    }

    std::vector<pid_t> others;
    std::size_t elsewhere = 0;
    TrayFishing fishing { sorting };
    std::vector<pid_t> terminated;
};

// The menu's entries in order, with what they show: Pause turns to Resume while paused, the
// soundtrack's check follows it (none in a run without sound), and the other copies are counted
// each time the menu opens and asked to quit.
TEST_F(StudioTrayTest, TheMenuShowsTheRunsStateEachTimeItOpens)
{
    sorting.setErrandsAllowed(true);
    StudioTray tray = makeTray();
    EXPECT_EQ(tray.icon(), nullptr) << "off-screen screens have no tray";
    std::vector<MenuItem> items = tray.menu();
    std::vector<std::string> titles;
    for (const MenuItem& item : items)
        titles.push_back(item.separator ? "-" : item.title);
    EXPECT_EQ(titles, (std::vector<std::string> { "Open Studio", "Go Fishing", "Pause", "Soundtrack", "-", "World", "-", "Quit Other Wallpapers", "Quit" }));
    EXPECT_FALSE(titled(items, "Soundtrack").checked);
    EXPECT_FALSE(titled(items, "Quit Other Wallpapers").enabled);
    EXPECT_TRUE(titled(items, "World").submenu);

    titled(items, "Pause").action();
    EXPECT_TRUE(WallpaperWindow::userPaused);
    for (const auto& window : delegate->windows())
        EXPECT_TRUE(window->skView().isPaused());
    others = { 4242, 4343 };
    items = tray.menu();
    titled(items, "Resume").action();
    EXPECT_FALSE(WallpaperWindow::userPaused);
    const MenuItem& quitOthers = titled(items, "Quit Other Wallpapers (2)");
    EXPECT_TRUE(quitOthers.enabled);
    others = { 4343 };
    quitOthers.action();
    EXPECT_EQ(terminated, std::vector<pid_t> { 4343 }) << "counted again when chosen";
    // Copies on other displays are told of, not offered.
    elsewhere = 2;
    items = tray.menu();
    const MenuItem& note = titled(items, "2 more on other displays, left running");
    EXPECT_FALSE(note.enabled);

    titled(items, "Open Studio").action();
    EXPECT_EQ(opened, *host->address());
    titled(items, "Quit").action();
    EXPECT_EQ(delegate->exitStatus(), 0);
}

// A soundtrack whose output starts only when the test lets it.
class StudioTraySoundTest : public StudioTrayTest {
protected:
    StudioTraySoundTest() { soundtrack = &sound; }

    bool outputStarts = false;
    ScriptedRandom random;
    MoodSoundtrack sound { MoodSoundtrack::Services { defaults, queue, random, [this] {
                                                         struct Refusing final : AudioDevice {
                                                             Result<void> start(AudioMixer&) override { return Error { "no sound card" }; }
                                                             void pause() override { }
                                                             Result<void> resume() override { return Error { "no sound card" }; }
                                                             bool running() const override { return false; }
                                                         };
                                                         return outputStarts ? std::unique_ptr<AudioDevice>(std::make_unique<NullAudioDevice>())
                                                                             : std::unique_ptr<AudioDevice>(std::make_unique<Refusing>());
                                                     } } };
};

// The soundtrack's check is on only while sound plays: an output that failed to start shows
// unchecked with the reason, and shows checked once it starts.
TEST_F(StudioTraySoundTest, TheSoundtrackCheckFollowsWhetherAudioPlays)
{
    StudioTray tray = makeTray();
    // Switched on, but no world makes sound yet: nothing has failed.
    EXPECT_TRUE(titled(tray.menu(), "Soundtrack").checked);
    sound.setMood(ChatMood::calm, 0.6);
    sound.addListener();
    const MenuItem failed = titled(tray.menu(), "Soundtrack (no audio output)");
    EXPECT_FALSE(failed.checked);

    outputStarts = true;
    sound.setPaused(true);
    sound.setPaused(false);
    EXPECT_TRUE(titled(tray.menu(), "Soundtrack").checked);
    sound.setEnabled(false);
    EXPECT_FALSE(titled(tray.menu(), "Soundtrack").checked);
    sound.removeListener();
}

// The World submenu lists every world on offer in its order, the lake after a line, the world
// shown checked; choosing one shows it, and choosing it again reloads nothing.
TEST_F(StudioTrayTest, TheWorldMenuListsEveryWorldAndChoosesOne)
{
    StudioTray tray = makeTray();
    std::vector<MenuItem> worlds = tray.worldMenu();
    std::vector<WallpaperWorld> offered = host->worlds();
    std::vector<MenuItem> named;
    std::ranges::copy_if(worlds, std::back_inserter(named), [](const MenuItem& item) { return !item.separator; });
    ASSERT_EQ(named.size(), offered.size());
    for (std::size_t i = 0; i < offered.size(); ++i) {
        EXPECT_EQ(named[i].title, offered[i].name());
        EXPECT_EQ(named[i].checked, offered[i] == WallpaperWorld::current(defaults)) << named[i].title;
    }
    auto lake = std::ranges::find(worlds, "Lake", &MenuItem::title);
    ASSERT_NE(lake, worlds.end());
    EXPECT_TRUE((lake - 1)->separator);
    EXPECT_EQ(std::ranges::count_if(worlds, &MenuItem::separator), 1) << "no campus map in this build";
    EXPECT_EQ(std::ranges::count_if(worlds, &MenuItem::checked), 1);

    int before = scenesMade;
    titled(worlds, "Arctic").action();
    EXPECT_EQ(defaults.string(WallpaperWorld::worldKey), "arctic");
    EXPECT_EQ(scenesMade, before + 2);
    worlds = tray.worldMenu();
    EXPECT_TRUE(titled(worlds, "Arctic").checked);
    titled(worlds, "Arctic").action();
    EXPECT_EQ(scenesMade, before + 2);
}

// Going fishing shows the lake and fishes. Without the user's consent to errands the entry is off
// with a note saying why, and chosen from a menu opened before consent was taken back it is
// refused: the world stays as it was.
TEST_F(StudioTrayTest, GoFishingShowsTheLakeOnlyWithConsent)
{
    StudioTray tray = makeTray();
    const WallpaperWorld before = WallpaperWorld::current(defaults);
    std::vector<MenuItem> items = tray.menu();
    EXPECT_FALSE(titled(items, "Go Fishing").enabled);
    auto note = std::ranges::find(items, std::string(StudioTray::fishingNote), &MenuItem::title);
    ASSERT_NE(note, items.end());
    EXPECT_FALSE(note->enabled);
    EXPECT_EQ(std::prev(note)->title, "Go Fishing");

    sorting.setErrandsAllowed(true);
    std::vector<MenuItem> opened = tray.menu();
    EXPECT_TRUE(titled(opened, "Go Fishing").enabled);
    EXPECT_EQ(std::ranges::find(opened, std::string(StudioTray::fishingNote), &MenuItem::title), opened.end());
    sorting.setErrandsAllowed(false);
    titled(opened, "Go Fishing").action();
    settle();
    EXPECT_EQ(WallpaperWorld::current(defaults), before);
    EXPECT_EQ(fishing.fished, 0);
    EXPECT_NE(std::ranges::find(log.lines, "Fishing is off: the avatar may not move files on your Desktop yet."), log.lines.end());

    sorting.setErrandsAllowed(true);
    titled(tray.menu(), "Go Fishing").action();
    EXPECT_EQ(WallpaperWorld::current(defaults), WallpaperWorld::lake());
    EXPECT_EQ(fishing.fished, 1);
}

}
