/*
 * Checks how the runner picks a scene, which requests it refuses or puts off, and how a sort
 * request becomes a single errand. The runner needs both layers and a scene before it takes an
 * errand, so the tests add them one after the other to see each refusal. The fixture collects the
 * lines told, which tells a silent refusal from a spoken one; the tests clear them between stages.
 * Time passes only when the queue is advanced, so whatever is checked before that happened within
 * the call itself.
 */
#include "platform/desktop/QuotedPath.h"
#include "tests/core/Errands/ErrandFixture.h"

#include <fstream>
#include <gtest/gtest.h>

namespace dioravel {
namespace {

using test::ErrandFixture;
using test::FakeScene;
using test::screenAt;

// Turns a centre into a 64 x 64 frame: (500, 400) gives the corner (468, 368). No file is created,
// only its path is named.
DesktopItem itemAt(std::string name, Point centre, const std::filesystem::path& folder)
{
    return { name, { centre.x - 32, centre.y - 32, 64, 64 }, folder / name };
}

// Each file holds its own name, and the temporary stream closes it before the call returns.
void touchFile(const std::filesystem::path& path) { std::ofstream(path) << path.filename().string(); }

TEST(ErrandRunner, ChoosesTheSceneUnderTheItemThenUnderTheTargetThenTheFirst)
{
    ErrandFixture f;
    auto left = std::make_shared<FakeScene>(Rect { 0, 0, 1000, 800 });
    auto right = std::make_shared<FakeScene>(Rect { 1000, 0, 1000, 800 });
    struct Case {
        Point item;
        Point target;
        std::shared_ptr<FakeScene> expected;
    };
    // In turn: the item's scene wins over the target's, twice; an item off both screens leaves it
    // to the target; with both off, the first in the list is taken. A point at x = 1000 is outside
    // the left scene, which ends just before it.
    const Case cases[] {
        { { 500, 400 }, { 1500, 400 }, left },
        { { 1500, 400 }, { 500, 400 }, right },
        { { -500, 400 }, { 1500, 400 }, right },
        { { -500, 400 }, { 5000, 400 }, left },
        { { 1000, 0 }, { 5000, 400 }, right }, // the left edge belongs to the screen
    };
    f.runner->scenes = { left, right };
    for (const Case& c : cases)
        EXPECT_EQ(f.runner->scene(itemAt("a", c.item, f.desktop.path()), c.target), c.expected);

    // The source, when set, is asked each time, not the stored list.
    struct ListedScenes final : ErrandSceneSource {
        Scenes listed;
        Scenes errandScenes() const override { return listed; }
    } source;
    source.listed = { right };
    f.runner->sceneSource = &source;
    // The item stands in the left scene's area, but only the right one is listed, so it is taken
    // as the first.
    EXPECT_EQ(f.runner->scene(itemAt("a", { 500, 400 }, f.desktop.path()), { 500, 400 }), right);
    source.listed = {};
    // An empty answer from the source means no scene, though the stored list still holds two.
    EXPECT_EQ(f.runner->scene(itemAt("a", { 500, 400 }, f.desktop.path()), { 500, 400 }), nullptr);
    // The source is destroyed before the fixture, so the runner must let go of the pointer first.
    f.runner->sceneSource = nullptr;
}

TEST(ErrandRunner, RunsOneErrandAtATimeAndRefusesWhatItCannotRun)
{
    ErrandFixture f;
    auto scene = std::make_shared<FakeScene>(Rect { 0, 0, 1000, 800 });
    DesktopItem item = itemAt("a.txt", { 500, 400 }, f.desktop.path());

    // No layers or no scene yet: dropped without a word.
    f.runner->scenes = { scene };
    f.runner->start(item, { 600, 400 });
    f.layers({ screenAt(0) });
    f.runner->scenes = {};
    f.runner->start(item, { 600, 400 });
    EXPECT_FALSE(f.runner->busy());
    EXPECT_TRUE(f.lines.empty());

    // A target that is not a number would never be reached.
    f.runner->scenes = { scene };
    // One bad coordinate is enough, in x or in y, and each refusal is told.
    f.runner->start(item, { std::nan(""), 400 });
    f.runner->start(item, { 600, INFINITY });
    EXPECT_FALSE(f.runner->busy());
    EXPECT_EQ(f.lines, (std::vector<std::string> { "errand: a.txt has no place on the screen; not carrying it", "errand: a.txt has no place on the screen; not carrying it" }));
    f.lines.clear();

    // The second request is refused before the first has drawn anything.
    f.runner->start(item, { 600, 400 });
    // Busy as soon as start returns, before the queue has run a step.
    EXPECT_TRUE(f.runner->busy());
    f.runner->carryInto(item, itemAt("Docs", { 700, 400 }, f.desktop.path()));
    EXPECT_EQ(f.lines, (std::vector<std::string> { "errand: busy, ignoring" }));
    f.queue.advance(60);
    EXPECT_FALSE(f.runner->busy());
    EXPECT_EQ(f.lines.back(), "moved the icon of " + quotedPath(f.desktop / "a.txt") + " to (600, 400)");
}

TEST(ErrandRunner, WorkForAFreeRunnerWaitsForTheErrandUnderWay)
{
    // The windows are rewired this way: a running errand keeps the layers it shows.
    ErrandFixture f;
    f.layers({ screenAt(0) });
    f.runner->scenes = { std::make_shared<FakeScene>(Rect { 0, 0, 1000, 800 }) };
    std::vector<std::string> done;
    // On a free runner the work is done within the call, with no time passing.
    f.runner->whenFree([&] { done.push_back("idle"); });
    EXPECT_EQ(done, (std::vector<std::string> { "idle" }));
    f.runner->start(itemAt("a.txt", { 500, 400 }, f.desktop.path()), { 600, 400 });
    // Notes the state at the moment it is called, so "after" shows that the runner was already
    // free by then.
    f.runner->whenFree([&] { done.push_back(f.runner->busy() ? "busy" : "after"); });
    f.queue.advance(0.5);
    EXPECT_EQ(done.size(), 1u);
    f.queue.advance(60);
    EXPECT_EQ(done, (std::vector<std::string> { "idle", "after" }));
}

TEST(ErrandRunner, ASortStepCarriesTheFirstVisibleFileAndReportsHiddenOnesOnce)
{
    ErrandFixture f;
    auto scene = std::make_shared<FakeScene>(Rect { 0, 0, 1000, 800 });

    // Without a world, or with nothing to sort: quiet steps say nothing.
    f.runner->sortDesktop(true);
    f.runner->sortDesktop(false);
    f.layers({ screenAt(0) });
    f.runner->scenes = { scene };
    f.runner->sortDesktop(true);
    f.runner->sortDesktop(false);
    EXPECT_EQ(f.lines, (std::vector<std::string> { "sort: no world on the wallpaper for the avatar", "sort: nothing to sort on the Desktop" }));
    f.lines.clear();

    std::filesystem::create_directory(f.desktop / "Docs");
    for (const char* name : { "a.txt", "b.txt", "c.txt", "d.txt", "e.txt" })
        touchFile(f.desktop / name);
    // Old enough to be sorted.
    for (const char* name : { "a.txt", "b.txt", "c.txt", "d.txt", "e.txt" })
        std::filesystem::last_write_time(f.desktop / name, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
    // The folder needs an icon as well; a, b and e get none and count as not visible.
    f.host.place("Docs", { 700, 400 });
    f.host.place("c.txt", { 300, 400 });
    f.host.place("d.txt", { 300, 300 });
    // Passes over a and b with a line each and stops at c, the first with an icon. So e, also
    // without one, is never reached and not told.
    f.runner->sortDesktop(true);
    EXPECT_EQ(f.lines, (std::vector<std::string> { "sort: can't see a.txt or its folder on screen, skipping", "sort: can't see b.txt or its folder on screen, skipping" }));
    EXPECT_TRUE(f.runner->busy());
    f.queue.advance(60);
    EXPECT_TRUE(std::filesystem::exists(f.desktop / "Docs" / "c.txt"));
    f.lines.clear();
    // a and b are still hidden but were reported before, so this step is silent and carries d.
    f.runner->sortDesktop(true);
    f.queue.advance(60);
    EXPECT_EQ(f.lines, std::vector<std::string> {});
    EXPECT_TRUE(std::filesystem::exists(f.desktop / "Docs" / "d.txt"));
}

}
}
