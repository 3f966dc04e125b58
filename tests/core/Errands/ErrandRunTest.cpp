/*
 * Plays whole errands on a clock the test moves by hand and checks what they leave behind: the
 * icon's place, the file on disk, the lines told and the patches on the layer. A test builds a new
 * scenario, starts an errand through the runner and then advances the fixture's queue, because the
 * errand goes on only as that time passes. Steps of 0.016 s look at the states in between; a
 * single advance of 60 s looks at the end. Tests that need a failing move or drag put in their own
 * steps or services before the errand starts.
 */
#include "platform/desktop/QuotedPath.h"
#include "tests/core/Errands/ErrandFixture.h"
#include "tests/support/CapturedLog.h"

#include "platform/desktop/MoveSource.h"
#include "platform/desktop/MoveSteps.h"
#include <fstream>
#include <gtest/gtest.h>

#include <cerrno>

namespace dioravel {
namespace {

using test::ErrandFixture;
using test::FakeScene;
using test::FakeWalkerScene;
using test::screenAt;

// Reads the raw bytes, white space included. A file that can't be opened gives an empty string, so
// a comparison with the expected text fails for a missing file too.
std::string contents(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return { std::istreambuf_iterator<char>(in), {} };
}

struct ErrandScenario : ErrandFixture {
    // Shared with the runner's list of scenes, so that a test can set the avatar's place and read
    // the recorded calls while the runner uses the same object.
    std::shared_ptr<FakeScene> scene = std::make_shared<FakeScene>(Rect { 0, 0, 1000, 800 });

    // Each stream is a temporary that closes at the end of its statement, so the text is on disk
    // before an errand can touch the file. The file and the icon are set up separately: one in the
    // folder, the other in the host.
    ErrandScenario()
    {
        layers({ screenAt(0) });
        runner->scenes = { scene };
        std::ofstream(desktop / "a.txt") << "the item";
        std::filesystem::create_directory(desktop / "Docs");
        host.place("a.txt", { 500, 400 });
        host.place("Docs", { 800, 400 });
    }
    // Takes the frame from the host at the time of the call, so the errand gets the icon where it
    // stands now. A name without an icon gives an empty item, not a failure.
    DesktopItem item(const std::string& name) const
    {
        auto frames = host.iconFrames();
        for (const IconFrame& icon : frames) {
            if (icon.name == name)
                return { name, icon.frame, desktop / name };
        }
        return {};
    }
};

TEST(ErrandRun, ASpotErrandMovesTheIconThereAndShowsItOnlyAtTheDrop)
{
    ErrandScenario f;
    f.runner->start(f.item("a.txt"), { 300.7, 200.2 });
    ErrandOverlay& layer = *f.runner->overlays->overlays()[0];
    // From the pick-up to the drop both holes are covered with the scene's picture.
    bool sawBothPatches = false;
    // 2000 steps of 0.016 s are 32 s. An errand that hangs leaves the loop there and fails the
    // check on busy() below.
    for (int step = 0; step < 2000 && f.runner->busy(); ++step) {
        f.queue.advance(0.016);
        if (layer.patch("A") && layer.patch("B")) {
            sawBothPatches = true;
            // A patch lies 40 points left of the icon's point and 64 below it in value: 500 - 40 =
            // 460 and 400 - 64 = 336 at the pick-up, 300.7 - 40 = 260.7 and 200.2 - 64 = 136.2 at
            // the target. The fractions are compared with a tolerance because they have no exact
            // binary form.
            EXPECT_EQ(layer.patch("A")->position(), (Point { 460, 336 }));
            EXPECT_NEAR(layer.patch("B")->position().x, 260.7, 1e-9);
            EXPECT_NEAR(layer.patch("B")->position().y, 136.2, 1e-9);
            EXPECT_EQ(layer.patch("A")->color(), (Color { 0, 0.5, 0, 1 }));
        }
    }
    EXPECT_TRUE(sawBothPatches);
    // The host keeps the fraction of the target, while the line told below cuts 300.7 to 300.
    EXPECT_NEAR(f.host.position("a.txt")->x, 300.7, 1e-9);
    EXPECT_FALSE(f.runner->busy());
    EXPECT_EQ(f.lines, (std::vector<std::string> { "moved the icon of " + quotedPath(f.desktop / "a.txt") + " to (300, 200)" }));
    // One begin and one end: the errand takes the scene once and gives it back.
    EXPECT_EQ(f.scene->calls, (std::vector<std::string> { "begin", "end" }));
    EXPECT_FALSE(layer.isShown());
    EXPECT_FALSE(layer.patch("A"));
    EXPECT_FALSE(layer.patch("B"));
}

TEST(ErrandRun, AFolderErrandPutsTheFileInsideUnderAFreeName)
{
    // With the name free the file keeps it; with "a.txt" already in the folder it becomes "a
    // 2.txt".
    struct Case {
        const char* already; // a file of the same name in the folder, or null
        const char* landsAs;
    };
    for (const Case& c : { Case { nullptr, "a.txt" }, Case { "a.txt", "a 2.txt" } }) {
        ErrandScenario f;
        // Different text from the carried file's, so an overwrite would show in the check on
        // "kept".
        if (c.already)
            std::ofstream(f.desktop / "Docs" / c.already) << "kept";
        f.runner->carryInto(f.item("a.txt"), f.item("Docs"));
        f.queue.advance(60);
        EXPECT_FALSE(f.runner->busy());
        // The file's own move is told where it moves it, with both paths.
        EXPECT_EQ(f.lines, std::vector<std::string> {});
        EXPECT_FALSE(std::filesystem::exists(f.desktop / "a.txt"));
        EXPECT_EQ(contents(f.desktop / "Docs" / c.landsAs), "the item");
        if (c.already) {
            EXPECT_EQ(contents(f.desktop / "Docs" / c.already), "kept");
        }
    }
}

// File-system calls that fail as a read-only or full disk would, or move across disks.
struct FailingSteps final : MoveSteps {
    // Zero lets the real call through; any other value is returned as that call's error number.
    int renameError = 0;
    int copyError = 0;
    int syncError = 0;
    int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        // An injected error returns before the real rename, so the disk is left untouched, as
        // after a true failure.
        return renameError ? renameError : MoveSteps::renameNoReplace(from, to);
    }
    // Comes into play when the rename answers EXDEV, which is why the cases that set a copy or
    // sync error set that one as well.
    int copy(const MoveSource& from, const std::filesystem::path& to) override
    {
        return copyError ? copyError : MoveSteps::copy(from, to);
    }
    int sync(const std::filesystem::path& path) override { return syncError ? syncError : MoveSteps::sync(path); }
};

TEST(ErrandRun, StoppedAtAnyMomentTheFileIsWhereItWasOrWhereItWent)
{
    // The program may be stopped between any two steps of an errand: at every one of them the
    // file is in exactly one of its two places, whole.
    ErrandScenario f;
    f.runner->carryInto(f.item("a.txt"), f.item("Docs"));
    int steps = 0;
    // The bound is 5000 x 0.016 = 80 s, enough for the errand and still an end if it hangs.
    while (f.runner->busy() && steps < 5000) {
        f.queue.advance(0.016);
        ++steps;
        const bool there = std::filesystem::exists(f.desktop / "a.txt");
        const bool moved = std::filesystem::exists(f.desktop / "Docs" / "a.txt");
        // Fails when the two are equal: both true means a second copy, both false means a lost
        // file. It ends the test there, since the next line needs to know which place to read.
        ASSERT_NE(there, moved) << "step " << steps;
        EXPECT_EQ(contents(there ? f.desktop / "a.txt" : f.desktop / "Docs" / "a.txt"), "the item");
    }
    // Keeps the test from passing on an errand that ended at once, with hardly a moment looked at.
    EXPECT_GT(steps, 10);
}

TEST(ErrandRun, AFolderErrandThatCannotMoveTheFileLeavesItAndGoesHome)
{
    // The error numbers left out of a case stay 0, so that step works as usual.
    struct Case {
        const char* what;
        std::function<void(ErrandScenario&)> breakIt;
        bool fileStays;
        int renameError = 0;
        int copyError = 0;
        int syncError = 0;
    };
    // The first two break the disk itself, the next two fail the rename. The last two send the
    // move on to copying with EXDEV: one fails in the copy, the other lets the copy be written and
    // fails in the sync, so a leftover copy would be found in the folder.
    const Case cases[] {
        { "vanished", [](ErrandScenario& f) { std::filesystem::remove(f.desktop / "a.txt"); }, false },
        { "folder gone", [](ErrandScenario& f) { std::filesystem::remove(f.desktop / "Docs"); }, true },
        { "read-only folder", [](ErrandScenario&) {}, true, EROFS },
        { "no permission", [](ErrandScenario&) {}, true, EACCES },
        { "full disk on another device", [](ErrandScenario&) {}, true, EXDEV, ENOSPC },
        { "disk failing as the copy is put on it", [](ErrandScenario&) {}, true, EXDEV, 0, EIO },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::CapturedLog log;
        ErrandScenario f;
        FailingSteps steps;
        steps.renameError = c.renameError;
        steps.copyError = c.copyError;
        steps.syncError = c.syncError;
        f.moveWith({ nullptr, &steps, nullptr });
        f.runner->carryInto(f.item("a.txt"), f.item("Docs"));
        // Broken while the avatar walks to the item.
        f.queue.advance(0.2);
        c.breakIt(f);
        f.queue.advance(60);
        EXPECT_FALSE(f.runner->busy());
        // Told once, by the move, which names both paths.
        EXPECT_EQ(f.lines, std::vector<std::string> {});
        // Stops here on any other count, because the next line reads the first entry.
        ASSERT_EQ(log.lines.size(), 1u);
        // rfind from position 0 matches at the start only. The rest of the line is left open, as
        // the reason differs from case to case.
        EXPECT_EQ(log.lines[0].rfind("desktop: couldn't move " + quotedPath(f.desktop / "a.txt") + " into ", 0), 0u) << log.lines[0];
        if (c.fileStays) {
            EXPECT_EQ(contents(f.desktop / "a.txt"), "the item");
        }
        EXPECT_FALSE(std::filesystem::exists(f.desktop / "Docs" / "a.txt"));
        // In the "folder gone" case there is no folder, and is_empty throws on a missing path.
        if (std::filesystem::exists(f.desktop / "Docs")) {
            EXPECT_TRUE(std::filesystem::is_empty(f.desktop / "Docs"));
        }
        EXPECT_FALSE(f.runner->overlays->overlays()[0]->isShown());
    }
}

TEST(ErrandRun, ASpotErrandWhoseMoveAndDragFailSaysSo)
{
    ErrandScenario f;
    // Makes the host refuse to place this icon; the text comes back in the first line expected
    // below.
    f.host.positionFailures["a.txt"] = "the item is gone";
    // Drags that leave the icon where it was.
    struct FailingDrags final : ErrandServices {
        std::vector<std::string> drags;
        std::vector<Screen> screens() const override { return {}; }
        // Answers at once with no picture, so nothing is left waiting for one.
        void thumbnail(const std::filesystem::path&, double, std::function<void(std::optional<Image>)> answer) override
        {
            answer(std::nullopt);
        }
        Image fileIcon(const std::filesystem::path&) const override { return {}; }
        // Ends at once without moving anything. The task carries no value, so the caller gets no
        // word of failure from it.
        Task<> drag(ErrandRunner&, const std::string& name, Point, Point) override
        {
            drags.push_back(name);
            co_return;
        }
    } services;
    std::vector<std::string>& drags = services.drags;
    f.moveThrough(f.consent.mover(f.queue, f.desktop.path(), f.log), &services);
    f.runner->start(f.item("a.txt"), { 300, 200 });
    f.queue.advance(60);
    EXPECT_EQ(drags, (std::vector<std::string> { "a.txt" }));
    // The order matters: the host's refusal comes first, then the drag, and the failure is told
    // only after both.
    EXPECT_EQ(f.lines, (std::vector<std::string> { "errand: the Desktop could not move a.txt: the item is gone; falling back to a drag", "errand: could not move a.txt" }));
    EXPECT_FALSE(f.runner->overlays->overlays()[0]->patch("B"));
}

TEST(ErrandRun, TheDelayedRemovalOfTheHoleBelongsToItsOwnErrand)
{
    // A short errand that ends within a second of its carry, then a second one at once: the
    // first one's late removal must leave the second one's hole covered.
    ErrandScenario f;
    f.scene->avatar = { 430, 400 };
    f.runner->start(f.item("a.txt"), { 440, 400 });
    while (f.runner->busy())
        f.queue.advance(0.016);
    // The second errand starts at this same clock time, so the first one's late removal would fall
    // in the middle of it.
    double firstEnded = f.clock.now();
    std::ofstream(f.desktop / "b.txt") << "b";
    f.host.place("b.txt", { 200, 200 });
    f.scene->avatar = { 100, 200 };
    f.runner->start(f.item("b.txt"), { 700, 600 });
    ErrandOverlay& layer = *f.runner->overlays->overlays()[0];
    // Watches for 1.2 s, a little longer than the second in which the late removal is due.
    while (f.clock.now() < firstEnded + 1.2 && f.runner->busy()) {
        f.queue.advance(0.016);
        if (layer.patch("B")) {
            EXPECT_TRUE(layer.patch("A")) << f.clock.now() - firstEnded;
        }
    }
}

TEST(ErrandRun, InATopDownWorldTheWorldsAvatarWalksAndTheLayerMirrorsIt)
{
    ErrandScenario f;
    // Runs on the fixture's queue, so the world's walks and the errand share one clock.
    auto world = std::make_shared<FakeWalkerScene>(Rect { 0, 0, 1000, 800 }, f.queue);
    world->feet = world->avatar = { 100, 100 };
    world->tint = { 0.2, 0.3, 0.6, 0.35 }; // a night world's light on its avatar
    f.runner->scenes = { world };
    f.runner->carryInto(f.item("a.txt"), f.item("Docs"));
    f.queue.advance(0.5);
    // Walking in the world: its pose is shown on the layer, in the world's light.
    const SpriteNode& shown = f.runner->overlays->overlays()[0]->avatar();
    EXPECT_EQ(shown.texture(), world->texture);
    // The tint is split in two: its red, green and blue become the colour, with alpha 1, and its
    // alpha of 0.35 becomes the blend factor.
    EXPECT_EQ(shown.color(), (Color { 0.2, 0.3, 0.6, 1 }));
    EXPECT_EQ(shown.colorBlendFactor(), 0.35);
    f.queue.advance(60);
    EXPECT_FALSE(f.runner->busy());
    EXPECT_EQ(f.lines, std::vector<std::string> {});
    EXPECT_TRUE(std::filesystem::exists(f.desktop / "Docs" / "a.txt"));
    // To the item's side and to the folder's side (reach 36 points, the hand 4 points up), home.
    ASSERT_EQ(world->walks.size(), 5u);
    // 500 - 36 = 464 and 400 - 4 = 396 for the item; the folder at 800 gives 764. The last walk
    // returns to the start at 100,100.
    EXPECT_EQ(world->walks[0], "walk to 464,396");
    EXPECT_EQ(world->walks[1], "face 1");
    EXPECT_EQ(world->walks[2], "walk to 764,396");
    EXPECT_EQ(world->walks[4], "walk to 100,100");
    EXPECT_TRUE(std::filesystem::exists(f.desktop / "Docs" / "a.txt"));
}

}
}
