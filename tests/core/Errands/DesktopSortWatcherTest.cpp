#include "core/Errands/DesktopSortWatcher.h"
#include "core/Errands/DesktopSortSettings.h"
#include "platform/files/Defaults.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace dioravel;
using dioravel::test::TempFolder;

namespace {

struct CountingRunner : SortRunner {
    std::string name;
    std::vector<std::string>* steps;
    bool isBusy = false;
    bool scenes = false;

    CountingRunner(std::string name, std::vector<std::string>* steps)
        : name(std::move(name))
        , steps(steps)
    {
    }
    bool busy() const override { return isBusy; }
    bool hasScenes() const override { return scenes; }
    void sortDesktop(bool quiet) override { steps->push_back(name + (quiet ? " quiet" : " loud")); }
};

struct WatcherFixture : ::testing::Test {
    VirtualClock clock;
    MainQueue queue { clock };
    TempFolder folder;
    Defaults defaults { folder / "defaults.json" };
    DesktopSortSettings settings { defaults };
    std::vector<std::string> steps;
    std::shared_ptr<CountingRunner> errands = std::make_shared<CountingRunner>("errands", &steps);
    std::shared_ptr<CountingRunner> fisher = std::make_shared<CountingRunner>("fisher", &steps);
    DesktopSortWatcher watcher { queue, settings };

    void SetUp() override
    {
        watcher.errands = errands;
        watcher.fisher = fisher;
    }
};

}

TEST_F(WatcherFixture, TicksEveryIntervalThroughTheRightRunner)
{
    watcher.start(DesktopSortWatcher::interval);
    queue.advance(3.9);
    EXPECT_TRUE(steps.empty());
    queue.advance(0.1);
    EXPECT_EQ(steps, (std::vector<std::string> { "errands quiet" }));

    // The lake on the wallpaper takes the steps, even with the errand runner idle.
    fisher->scenes = true;
    queue.advance(4);
    EXPECT_EQ(steps.back(), "fisher quiet");

    // Either runner busy: no step at all.
    fisher->isBusy = true;
    queue.advance(4);
    fisher->isBusy = false;
    fisher->scenes = false;
    errands->isBusy = true;
    queue.advance(4);
    EXPECT_EQ(steps.size(), 2u);
    errands->isBusy = false;

    // A restart replaces the timer: one step per interval.
    watcher.start(DesktopSortWatcher::interval);
    watcher.start(DesktopSortWatcher::interval);
    queue.advance(8);
    EXPECT_EQ(steps, (std::vector<std::string> { "errands quiet", "fisher quiet", "errands quiet", "errands quiet" }));
}

TEST_F(WatcherFixture, NothingRunsWhileAutoSortIsOffOrTheRunnersAreGone)
{
    watcher.start(DesktopSortWatcher::interval);
    settings.turnAutoSortOffThisRun();
    queue.advance(8);
    EXPECT_TRUE(steps.empty());
    // Writing the switch ends the run-only switch.
    settings.setAutoSort(true);
    queue.advance(4);
    EXPECT_EQ(steps.size(), 1u);
    settings.setAutoSort(false);
    queue.advance(4);
    EXPECT_EQ(steps.size(), 1u);

    settings.setAutoSort(true);
    errands.reset();
    fisher.reset();
    queue.advance(8);
    EXPECT_EQ(steps.size(), 1u);
}

// With auto sort off the program must not wake for it: the timer stops and comes back with the switch.
TEST_F(WatcherFixture, TheTimerRunsOnlyWhileAutoSortIsOn)
{
    settings.setAutoSort(false);
    watcher.start(DesktopSortWatcher::interval);
    EXPECT_FALSE(watcher.ticking());

    settings.setAutoSort(true);
    queue.advance(0);
    EXPECT_TRUE(watcher.ticking());
    queue.advance(4);
    EXPECT_EQ(steps.size(), 1u);

    // Off for this run, unheard by observers: the next tick finds it and stops.
    settings.turnAutoSortOffThisRun();
    queue.advance(4);
    EXPECT_FALSE(watcher.ticking());
    settings.setAutoSort(false);
    queue.advance(0);
    EXPECT_FALSE(watcher.ticking());
    EXPECT_EQ(steps.size(), 1u);
}
