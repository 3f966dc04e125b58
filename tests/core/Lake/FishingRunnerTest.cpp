/*
 * Tests the fishing runner that moves loose Desktop files into folders and icons to new spots,
 * from its plain formulas up to whole runs. The runs use real files in a temporary folder, icons
 * in a fake host and a virtual clock that moves only when a test advances the queue. A test places
 * files and icons first, starts a sweep or a single errand, then advances until the runner is
 * free. The result is read from the told lines, the files on disk, the host's icons and the
 * overlay patches. A true argument to fishDesktop stands for the watcher's quiet runs.
 */
#include "core/Lake/Easing.h"
#include "platform/desktop/MoveSteps.h"
#include "platform/desktop/QuotedPath.h"
#include "tests/core/Lake/FishingFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>

using namespace dioravel;
using test::FishingFixture;

namespace {

using Lines = std::vector<std::string>;

TEST(FishingGearTest, CurvesFlightsAndPulls)
{
    // inOut is a cubic mirrored about its middle: 4 * 0.25^3 = 0.0625 and 1 - 4 * 0.25^3 = 0.9375.
    // in(0.5) gives the square of its input.
    EXPECT_DOUBLE_EQ(Easing::inOut(0.25), 0.0625);
    EXPECT_DOUBLE_EQ(Easing::inOut(0.75), 0.9375);
    EXPECT_DOUBLE_EQ(Easing::inOut(0.5), 0.5);
    EXPECT_DOUBLE_EQ(Easing::in(0.5), 0.25);

    // Both times grow with the distance up to a cap. A line of 500 points takes 0.55 + 0.192 =
    // 0.742 s, while 3000 points would take 1.704 s and are held at 1.4.
    EXPECT_NEAR(FishingRunner::lineFlightTime(500), 0.55 + 500.0 / 2600, 1e-12);
    EXPECT_EQ(FishingRunner::lineFlightTime(3000), 1.4);
    EXPECT_NEAR(FishingRunner::throwTime(600), 0.9, 1e-12);
    EXPECT_EQ(FishingRunner::throwTime(3000), 1.5);

    struct Case {
        double line;
        int count;
        double share;
    } pulls[] = { { 100, 0, 0 }, { 280, 0, 0 }, { 281, 1, 41 }, { 700, 2, 230 }, { 2000, 3, 1760.0 / 3 }, { 9000, 3, 8760.0 / 3 } };
    // A line of up to 280 points needs no pull. Beyond that, the part over 240 is shared equally
    // among at most three pulls: 700 - 240 = 460 gives two of 230, and 281 gives one of 41.
    for (const Case& c : pulls) {
        auto got = FishingRunner::reelPulls(c.line);
        EXPECT_EQ(got.count, c.count) << c.line;
        EXPECT_NEAR(got.share, c.share, 1e-9) << c.line;
    }
}

TEST(FishingGearTest, FlightStates)
{
    using Flight = FishingRunner::Flight;
    // The last two arguments are a starting tilt of 0.4 rad, which fades out over the flight, and
    // a shrink of 0.2. A flight to the right turns with -1, one to the left with 1.
    Flight right = Flight::toward({ 0, 0 }, { 300, 100 }, 1.0, 0.4, 0.2);
    EXPECT_EQ(right.turns, -1);
    right.t = 1.0;
    EXPECT_NEAR(right.position().x, 300, 1e-9);
    EXPECT_NEAR(right.position().y, 100, 1e-9);
    // Past its end a flight stays where it arrived, turned round once and shrunk.
    right.t = 5;
    EXPECT_NEAR(right.position().y, 100, 1e-9);
    EXPECT_NEAR(right.rotation(), -2 * M_PI, 1e-12);
    EXPECT_NEAR(right.scale(), 0.8, 1e-12);
    // Half way, the flight has made half its turn, -pi, and half of the 0.4 tilt is left.
    right.t = 0.5;
    EXPECT_NEAR(right.rotation(), -M_PI + 0.2, 1e-12);

    Flight left = Flight::toward({ 0, 0 }, { -10, 0 }, 0.7, 0, 0);
    EXPECT_EQ(left.turns, 1);
    left.t = 0.7;
    EXPECT_EQ(left.scale(), 1);
    // Start and end are at one height, so the throw has to rise first: under a gravity of 1800
    // pt/s^2, a flight of 0.7 s needs 1800 / 2 * 0.7 = 630 pt/s upwards.
    EXPECT_NEAR(left.velocity.y, 900 * 0.7, 1e-9);
}

TEST(FishingGearTest, HookSteps)
{
    using Hooked = FishingRunner::Hooked;
    struct Case {
        const char* name;
        Hooked hook;
        double line;
        Point p;
    } cases[] = {
        // Falls freely: v.y = -1800 dt, moved by it damped.
        { "free fall", { { 0, -10 }, {}, 1, 0 }, 100, { 0, -10 - 18 * 0.01 } },
        // Further than the line from the tip: back on its circle.
        { "held by the line", { { 0, -50 }, {}, 1, 0 }, 20, { 0, -20 } },
        // Without gravity it is pushed out along the line at 500 pt/s^2 and does not fall.
        { "held out", { { 0, -10 }, {}, 0, 0 }, 100, { 0, -10 - 5 * 0.01 } },
    };
    for (const Case& c : cases) {
        // Each row starts at rest straight under a tip at the origin, so x has to stay 0.
        Hooked hook = c.hook;
        Point before = hook.p;
        hook.step(0.01, { 0, 0 }, c.line);
        EXPECT_NEAR(hook.p.x, c.p.x, 1e-9) << c.name;
        EXPECT_NEAR(hook.p.y, c.p.y, 1e-9) << c.name;
        // The velocity is the step's displacement over dt, the line's hold included.
        EXPECT_NEAR(hook.v.y, (hook.p.y - before.y) / 0.01, 1e-9) << c.name;
    }
}

TEST(FishingSimulationTest, PhasesRunTheirTimeInSubSteps)
{
    FishingFixture f;
    f.runner->rigLine(f.lakes[0], f.runner->overlays);
    // Rigged: the hook hangs 14 points under the rod tip on 14 points of line.
    Point tip = f.runner->currentTip();
    EXPECT_NEAR(f.runner->hook().p.y, tip.y - 14, 1e-9);
    EXPECT_EQ(f.runner->rope().nodes.front(), tip);
    EXPECT_EQ(f.runner->rope().nodes.size(), 25u);

    // Sub-steps: -1 where the count depends on the frames.
    struct Case {
        double duration;
        int subSteps;
        double simulated;
    } cases[] = { { 0, 0, 0 }, { -1, 0, 0 }, { 0.0003, 1, 0.0005 }, { 0.1, -1, 0.1 } };
    // Zero and negative durations must finish without a step, and 0.0003 s is raised to one step
    // of 0.0005 s. The phase of 0.1 s must end at 0.1, not at the end of its last frame, 0.112.
    for (const Case& c : cases) {
        int steps = 0;
        double last = 0;
        bool done = false;
        // The coroutine outlives the lambda expression, so the lambda captures nothing and takes
        // its state as parameters, which the coroutine's frame keeps. They refer to locals of this
        // loop, so the phase has to end before the iteration does.
        [](FishingRunner& runner, double duration, int& steps, double& last, bool& done) -> Task<> {
            Task<> phase = runner.simulate(duration, [&](double elapsed, double dt) {
                ++steps;
                last = elapsed;
                // A frame of 0.016 s is longer than 1/120 s, so a full frame needs at least two
                // steps.
                EXPECT_LE(dt, 1.0 / 120 + 1e-12);
            });
            co_await phase;
            done = true;
        }(*f.runner, c.duration, steps, last, done)
                                                                                                .detach(f.queue);
        // The cap of 200 frames, 3.2 s, turns a phase that never ends into a failed check instead
        // of a hang.
        for (int i = 0; i < 200 && !done; ++i)
            f.queue.advance(0.016);
        EXPECT_TRUE(done) << c.duration;
        if (c.subSteps >= 0) {
            EXPECT_EQ(steps, c.subSteps) << c.duration;
        }
        EXPECT_NEAR(last, c.simulated, 1e-9) << c.duration;
    }
}

TEST(FishingRunTest, FishesEachFileIntoItsFolder)
{
    FishingFixture f;
    f.file("notes.txt", { 700, 300 });
    f.file("photo.png", { 800, 200 });
    f.host.icon("Docs", { 900, 480 });
    f.host.icon("Images", { 900, 400 });
    f.runner->fishDesktop(false);
    EXPECT_TRUE(f.runner->busy());
    // busy() must hold at once, before the queue has run; the line is looked for one frame later.
    f.queue.advance(0.016);
    EXPECT_TRUE(f.lakes[0]->lineOut);
    double took = f.finish();
    EXPECT_FALSE(f.runner->busy());
    EXPECT_FALSE(f.lakes[0]->lineOut);
    EXPECT_LT(took, 40);
    EXPECT_EQ(f.lines, (Lines { "fishing: 2 file(s) to sort", "fishing: flung notes.txt into Docs", "fishing: flung photo.png into Images", "fishing: done" }));
    EXPECT_TRUE(std::filesystem::exists(f.desktop / "Docs" / "notes.txt"));
    EXPECT_TRUE(std::filesystem::exists(f.desktop / "Images" / "photo.png"));
    EXPECT_FALSE(std::filesystem::exists(f.desktop / "notes.txt"));
    // The gear is left reeled in, nothing on the hook or in the air, the layers hidden.
    EXPECT_FALSE(f.runner->onHook());
    EXPECT_FALSE(f.runner->thrown());
    EXPECT_FALSE(f.runner->showHook());
    EXPECT_FALSE(f.runner->overlays->overlays()[0]->isShown());
}

TEST(FishingRunTest, WithoutDebugOnlyTheMovesAreTold)
{
    FishingFixture f;
    // Has to come before the run, so that the runner's steps are not told and f.lines stays empty.
    f.debug.reset();
    f.file("notes.txt", { 700, 300 });
    f.file("photo.png", { 800, 200 });
    f.host.icon("Docs", { 900, 480 });
    f.host.icon("Images", { 900, 400 });
    f.runner->fishDesktop(false);
    f.finish();
    EXPECT_EQ(f.lines, Lines {});
    Lines desktopLines = f.printed.lines;
    // The captured log may hold other lines too, so only those of the mover are compared.
    std::erase_if(desktopLines, [](const std::string& line) { return !line.starts_with("desktop: "); });
    EXPECT_EQ(desktopLines,
        (Lines { "desktop: moved " + quotedPath(f.desktop / "notes.txt") + " to " + quotedPath(f.desktop / "Docs" / "notes.txt"),
            "desktop: moved " + quotedPath(f.desktop / "photo.png") + " to " + quotedPath(f.desktop / "Images" / "photo.png") }));
}

TEST(FishingRunTest, AClashingNameGetsANumberAndTheLinesKeepTheDesktopName)
{
    FishingFixture f;
    // Written directly and not with file(), so it gets no icon and is no loose Desktop file. The
    // new file holds its own name as text, so the last check shows that the older one was not
    // overwritten.
    std::ofstream(f.desktop / "Docs" / "notes.txt") << "older";
    f.file("notes.txt", { 700, 300 });
    f.host.icon("Docs", { 900, 480 });
    f.runner->fishDesktop(false);
    f.finish();
    EXPECT_EQ(f.lines, (Lines { "fishing: 1 file(s) to sort", "fishing: flung notes.txt into Docs", "fishing: done" }));
    EXPECT_TRUE(std::filesystem::exists(f.desktop / "Docs" / "notes 2.txt"));
    std::ifstream older(f.desktop / "Docs" / "notes.txt");
    std::string text;
    older >> text;
    EXPECT_EQ(text, "older");
}

// Every rename fails: the file stays, the line is reeled in empty and the run goes on. The move
// tells each failure once, and the fisher does not tell it again.
struct FailingRename final : MoveSteps {
    // The step returns an error number without touching the disk, so the mover sees a failure
    // while the file stays where it is.
    int renameNoReplace(const std::filesystem::path&, const std::filesystem::path&) override { return EACCES; }
};

TEST(FishingRunTest, AFailedMoveLeavesTheFileAndGoesOn)
{
    // Declared before the fixture so that it outlives the mover, which is given a pointer to it.
    FailingRename failing;
    FishingFixture f(1, { nullptr, &failing, nullptr });
    f.file("notes.txt", { 700, 300 });
    f.file("song.mp3", { 600, 300 });
    f.host.icon("Docs", { 900, 480 });
    f.host.icon("Music", { 900, 400 });
    f.runner->fishDesktop(false);
    f.finish();
    // Both files are counted at the start but neither gets a flung line. The failures stand in the
    // captured log, not here.
    EXPECT_EQ(f.lines, (Lines { "fishing: 2 file(s) to sort", "fishing: done" }));
    EXPECT_EQ(f.failuresTold("notes.txt"), 1);
    EXPECT_EQ(f.failuresTold("song.mp3"), 1);
    EXPECT_TRUE(std::filesystem::exists(f.desktop / "notes.txt"));
    EXPECT_TRUE(std::filesystem::exists(f.desktop / "song.mp3"));
    EXPECT_FALSE(f.runner->onHook());
}

// Renames of one file fail, as a name too long for the folder would.
struct RefusingOne final : MoveSteps {
    int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        // Other names go on to the base class's rename, so one run has both a failing and a
        // working file.
        return from.filename() == "long.txt" ? ENAMETOOLONG : MoveSteps::renameNoReplace(from, to);
    }
};

TEST(FishingRunTest, AFileThatCannotMoveIsNotCastAtAgainForAWhile)
{
    RefusingOne refusing;
    FishingFixture f(1, { nullptr, &refusing, nullptr });
    f.file("long.txt", { 600, 300 });
    f.file("notes.txt", { 700, 300 });
    f.host.icon("Docs", { 900, 480 });
    f.runner->fishDesktop(true);
    f.finish();
    EXPECT_EQ(f.failuresTold("long.txt"), 1);
    EXPECT_EQ(f.lines, (Lines { "fishing: 2 file(s) to sort", "fishing: flung notes.txt into Docs", "fishing: done" }));
    // The watcher's next runs fish the new file alone, and nothing while long.txt waits.
    f.lines.clear();
    f.file("song.txt", { 500, 300 });
    // The first of these runs takes song.txt and the four after it must add no line. The virtual
    // time they use has to stay below the time for which long.txt is held back.
    for (int tick = 0; tick < 5; ++tick) {
        f.runner->fishDesktop(true);
        f.finish();
        f.queue.advance(4);
    }
    EXPECT_EQ(f.lines, (Lines { "fishing: 1 file(s) to sort", "fishing: flung song.txt into Docs", "fishing: done" }));
    EXPECT_EQ(f.failuresTold("long.txt"), 1);
    // A minute on it is tried again.
    f.lines.clear();
    // The wait is counted on the queue's clock, so advancing it is enough. The new try shows as a
    // second failure, not as a flung line.
    f.queue.advance(60);
    f.runner->fishDesktop(true);
    f.finish();
    EXPECT_EQ(f.lines, (Lines { "fishing: 1 file(s) to sort", "fishing: done" }));
    EXPECT_EQ(f.failuresTold("long.txt"), 2);
    EXPECT_TRUE(std::filesystem::exists(f.desktop / "long.txt"));
}

TEST(FishingRunTest, ACopyWithoutTheDesktopsLockFishesNothing)
{
    test::TempFolder runtime;
    // Holds the lock through an object of its own, in place of another running copy. The fixture
    // gets a second, untaken lock on the same path.
    DesktopMoverLock otherCopy(runtime / "desktop.lock");
    ASSERT_TRUE(otherCopy.take());
    FishingFixture f(1, {}, std::make_unique<DesktopMoverLock>(runtime / "desktop.lock"));
    f.file("notes.txt", { 700, 300 });
    f.host.icon("Docs", { 900, 480 });
    f.runner->fishDesktop(true);
    f.runner->fishDesktop(false);
    f.runner->fishInto(f.item("notes.txt"), f.item("Docs"));
    EXPECT_FALSE(f.runner->busy());
    // The two sweeps leave one line between them, and fishInto tells its own with the names. The
    // refusal comes before a run starts, so the runner is not busy even though the clock has not
    // moved.
    EXPECT_EQ(f.lines, (Lines { "sort: not moving any file: another running copy moves the files on this Desktop", "fishing: not fishing notes.txt into Docs: another running copy moves the files on this Desktop" }));
    EXPECT_TRUE(std::filesystem::exists(f.desktop / "notes.txt"));
}

// Consent taken back in the settings file during a run: the file on the hook lands in its folder,
// then the run ends with the line reeled in, and nothing else is fished or moved.
TEST(FishingRunTest, ConsentWithdrawnMidRunEndsItAfterTheFileInHand)
{
    FishingFixture f;
    f.file("notes.txt", { 700, 300 });
    f.file("plan.txt", { 600, 300 });
    f.file("song.mp3", { 500, 300 });
    f.host.icon("Docs", { 900, 480 });
    f.host.icon("Music", { 900, 400 });
    f.runner->fishDesktop(false);
    // Stops at the frame in which notes.txt is on disk in Docs, while the throw is still being
    // played. If the run ends too soon the loop ends with it, and the assertion below fails.
    while (f.runner->busy() && !std::filesystem::exists(f.desktop / "Docs" / "notes.txt"))
        f.queue.advance(0.016);
    ASSERT_TRUE(f.runner->busy());
    // Written through a separate Defaults on the same file, so the run has to notice a change it
    // was not told of.
    Defaults(f.consent.defaults.file()).setBoolean(DesktopSortSettings::allowedKey, false);
    // The throw, the reel home and the rest after it (under 4 s); not a cast at each file left.
    EXPECT_LT(f.finish(), 5);
    EXPECT_FALSE(f.runner->busy());
    EXPECT_FALSE(f.runner->onHook());
    EXPECT_TRUE(std::filesystem::exists(f.desktop / "plan.txt"));
    EXPECT_TRUE(std::filesystem::exists(f.desktop / "song.mp3"));

    const std::string refusal = "the avatar may not move files on your Desktop: switch on \"Let the avatar move files on my "
                                "Desktop\" in the studio's Errands card";
    f.runner->fishDesktop(false);
    f.runner->fishInto(f.item("plan.txt"), f.item("Docs"));
    f.runner->moveErrand(f.item("song.mp3"), { 100, 100 });
    f.finish();
    // The refusal ends the run with a sort line, and the sweep called afterwards adds no second
    // one. The two single errands each tell it with their own names.
    EXPECT_EQ(f.lines, (Lines { "fishing: 3 file(s) to sort", "fishing: flung notes.txt into Docs", "sort: not moving any file: " + refusal, "fishing: done", "fishing: not fishing plan.txt into Docs: " + refusal, "fishing: not moving song.mp3: " + refusal }));
    // The refused moveErrand must leave the icon at 500 and not at 100.
    EXPECT_EQ(f.item("song.mp3").frame.midX(), 500);
    EXPECT_TRUE(std::filesystem::exists(f.desktop / "plan.txt"));
}

TEST(FishingRunTest, AFolderThatMovesIsAimedAtAfreshBeyondFourPoints)
{
    for (double shift : { 4.0, 4.1 }) {
        FishingFixture f;
        f.file("notes.txt", { 700, 300 });
        f.host.icon("Docs", { 900, 480 });
        // Reads: the job's, the aim's, the re-aim's after the throw.
        f.host.onFrames = [shift](int read, std::vector<IconFrame>& frames) {
            // Docs was added last, so it stands at the back of the list. A shift of 4 points must
            // count as the same place and 4.1 as a move; the file lands in Docs either way.
            if (read == 3)
                frames.back().frame.x += shift;
        };
        f.runner->fishDesktop(false);
        f.finish();
        bool reaimed = std::find(f.lines.begin(), f.lines.end(), "fishing: Docs moved, re-aiming") != f.lines.end();
        EXPECT_EQ(reaimed, shift > 4) << shift;
        EXPECT_TRUE(std::filesystem::exists(f.desktop / "Docs" / "notes.txt"));
    }
}

TEST(FishingRunTest, UnseenFilesAreReportedOnceAndQuietRunsLeaveThemAlone)
{
    FishingFixture f;
    f.file("notes.txt", { 700, 300 }); // no Docs icon: the folder cannot be seen
    f.runner->fishDesktop(false);
    f.finish();
    EXPECT_EQ(f.lines, (Lines { "fishing: 1 file(s) to sort", "fishing: can't see notes.txt or its folder on screen, skipping", "fishing: done" }));
    EXPECT_TRUE(f.runner->reportedMissing.contains("notes.txt"));
    f.lines.clear();
    // A run called directly still counts the file, but does not say again that it cannot be seen,
    // since its name is in reportedMissing.
    f.runner->fishDesktop(false);
    f.finish();
    EXPECT_EQ(f.lines, (Lines { "fishing: 1 file(s) to sort", "fishing: done" }));
    // The watcher's quiet runs start nothing for a file already reported, however often they come.
    f.lines.clear();
    for (int tick = 0; tick < 3; ++tick) {
        f.runner->fishDesktop(true);
        EXPECT_FALSE(f.runner->busy());
        f.queue.advance(4);
    }
    EXPECT_TRUE(f.lines.empty());
    EXPECT_TRUE(std::filesystem::exists(f.desktop / "notes.txt"));
}

TEST(FishingRunTest, RefusalsAndTheirLines)
{
    FishingFixture f;
    f.file("notes.txt", { 700, 300 });
    f.host.icon("Docs", { 900, 480 });
    f.runner->fishDesktop(false);
    ASSERT_TRUE(f.runner->busy());
    // Drops the first line of the running job so that only the answers to the calls below are
    // compared.
    f.lines.clear();
    f.runner->fishDesktop(false);
    f.runner->fishDesktop(true);
    f.runner->fishInto(f.item("notes.txt"), f.item("Docs"));
    f.runner->moveErrand(f.item("notes.txt"), { 100, 100 });
    // Four calls give two lines: both sweeps are silent while the runner is busy, and only
    // fishInto and moveErrand say that they were ignored.
    EXPECT_EQ(f.lines, (Lines { "fishing: busy, ignoring the move", "fishing: busy, ignoring the move" }));
    f.finish();

    f.lines.clear();
    auto lakes = f.runner->scenes;
    f.runner->scenes.clear();
    f.runner->fishDesktop(true);
    f.runner->fishDesktop(false);
    f.runner->fishInto(f.item("notes.txt"), f.item("Docs"));
    // Without a lake the quiet sweep alone is silent; the direct sweep and fishInto each tell why
    // nothing starts.
    EXPECT_EQ(f.lines, (Lines { "fishing: the lake is not on the wallpaper", "fishing: the lake is not on the wallpaper" }));
    // The first run has already moved notes.txt, so with the lakes back there is nothing left to
    // sort, and again the quiet sweep does not say so.
    f.runner->scenes = lakes;
    f.lines.clear();
    f.runner->fishDesktop(true);
    f.runner->fishDesktop(false);
    EXPECT_EQ(f.lines, (Lines { "fishing: nothing to sort on the Desktop" }));
    EXPECT_FALSE(f.runner->busy());
}

TEST(FishingRunTest, FilesOnTwoScreensAreFishedFromBothLakes)
{
    FishingFixture f(2);
    f.file("notes.txt", { 300, 300 });
    f.file("song.mp3", { 1500, 300 });
    f.host.icon("Docs", { 900, 480 });
    f.host.icon("Music", { 1800, 480 });
    bool bothTaken = false;
    f.runner->fishDesktop(false);
    // Both lines are out together only during the run, so this is sampled after every frame, which
    // finish() would not allow. The screens are 960 points wide, which puts song.mp3 at 1500 and
    // Music at 1800 on the second one.
    while (f.runner->busy()) {
        f.queue.advance(0.016);
        bothTaken = bothTaken || (f.lakes[0]->lineOut && f.lakes[1]->lineOut);
    }
    EXPECT_TRUE(bothTaken);
    EXPECT_FALSE(f.lakes[0]->lineOut);
    EXPECT_FALSE(f.lakes[1]->lineOut);
    EXPECT_TRUE(std::filesystem::exists(f.desktop / "Music" / "song.mp3"));
    EXPECT_EQ(f.lines.back(), "fishing: done");
}

TEST(FishingCarryTest, LandsTheIconOnTheSpot)
{
    struct Case {
        const char* name;
        Point offset;
        std::string landing;
    } cases[] = {
        { "on the spot", { 0, 4 }, "fishing: flung notes.txt onto (100, -3)" },
        { "put elsewhere", { 0, 4.1 }, "fishing: the Desktop put notes.txt at (100, 0), landing there" },
    };
    // Without pictures of the icons the ghost is drawn from the file, said once for the process.
    int noPictures = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FishingFixture f;
        f.file("notes.txt", { 700, 300 });
        f.host.placeOffset = c.offset;
        // The target is told cut toward zero, as (100, -3). An offset of 4 still counts as on the
        // spot; with 4.1 the icon ends at -3.5 + 4.1 = 0.6, which is told as 0.
        f.runner->moveErrand(f.item("notes.txt"), { 100.9, -3.5 });
        f.finish();
        noPictures += int(std::count(f.lines.begin(), f.lines.end(),
            "fishing: the Desktop gives no picture of its icons; the hooked icon is drawn from its file"));
        EXPECT_NE(std::find(f.lines.begin(), f.lines.end(), "moved the icon of " + quotedPath(f.desktop / "notes.txt") + " to (100, -3)"), f.lines.end());
        EXPECT_NE(std::find(f.lines.begin(), f.lines.end(), c.landing), f.lines.end()) << ::testing::PrintToString(f.lines);
        EXPECT_EQ(f.lines.back(), "fishing: move done");
        for (const auto& overlay : f.runner->overlays->overlays()) {
            EXPECT_EQ(overlay->patch("A"), nullptr);
            EXPECT_EQ(overlay->patch("B"), nullptr);
        }
    }
    // At most one and not exactly one, because an earlier test in the same process may already
    // have brought up the line.
    EXPECT_LE(noPictures, 1);
}

TEST(FishingCarryTest, ARefusedMoveLeavesNothingBehind)
{
    FishingFixture f;
    f.file("notes.txt", { 700, 300 });
    f.host.positionFailures["notes.txt"] = "the item is gone";
    f.runner->moveErrand(f.item("notes.txt"), { 100, 100 });
    // Patches cover both places while the icon hangs on the hook.
    bool patched = false;
    while (f.runner->busy()) {
        f.queue.advance(0.016);
        // The patch is gone by the end of the run, so it has to be caught on the way.
        patched = patched || f.runner->overlays->overlays()[0]->patch("A");
    }
    EXPECT_TRUE(patched);
    EXPECT_NE(std::find(f.lines.begin(), f.lines.end(), "fishing: the Desktop could not move notes.txt: the item is gone"), f.lines.end());
    EXPECT_EQ(f.lines.back(), "fishing: move done");
    EXPECT_EQ(f.runner->overlays->overlays()[0]->patch("A"), nullptr);
    EXPECT_EQ(f.runner->overlays->overlays()[0]->patch("B"), nullptr);
    EXPECT_FALSE(f.lakes[0]->lineOut);
    // The host refused the move, so the icon must still be at 700 once the patches are gone.
    EXPECT_EQ(f.host.frames.front().frame.midX(), 700);
}

TEST(FishingCarryTest, TheOldPlaceIsUncoveredOneSecondAfterTheMoveAndOnlyForItsCarry)
{
    FishingFixture f;
    f.file("notes.txt", { 700, 300 });
    f.runner->moveErrand(f.item("notes.txt"), { 200, 200 });
    // The told line marks the moment of the move, so the times below count from it to within one
    // frame of 0.016 s.
    auto moved = [&] {
        return std::find(f.lines.begin(), f.lines.end(), "moved the icon of " + quotedPath(f.desktop / "notes.txt") + " to (200, 200)") != f.lines.end();
    };
    while (!moved())
        f.queue.advance(0.016);
    FishingOverlay& layer = *f.runner->overlays->overlays()[0];
    EXPECT_NE(layer.patch("A"), nullptr);
    // The checks at 0.9 s and 1.1 s lie on either side of the one second. Patch A covers the old
    // place and goes; B covers the new one and stays while the carry is still under way.
    f.queue.advance(0.9);
    EXPECT_NE(layer.patch("A"), nullptr);
    f.queue.advance(0.2);
    EXPECT_EQ(layer.patch("A"), nullptr);
    EXPECT_NE(layer.patch("B"), nullptr);
    f.finish();

    // The next carry's patch is its own until its own second has passed.
    f.lines.clear();
    f.runner->moveErrand(f.item("notes.txt"), { 300, 300 });
    auto movedAgain = [&] {
        return std::find(f.lines.begin(), f.lines.end(), "moved the icon of " + quotedPath(f.desktop / "notes.txt") + " to (300, 300)") != f.lines.end();
    };
    while (!movedAgain())
        f.queue.advance(0.016);
    // Half a second lies inside the second carry's own second, so its patch must still be there
    // although the first carry's was removed earlier.
    f.queue.advance(0.5);
    EXPECT_NE(layer.patch("A"), nullptr);
    f.finish();
}

}
