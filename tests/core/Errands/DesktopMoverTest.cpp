/*
 * Tests moving files on a Desktop into folders, from the sort step or errand that asks, through
 * the mover, down to the rename or copy on disk. SortingDesktop pairs real files in a temporary
 * folder with icons in the fixture's host, and tick plays the watcher on the queue's own clock.
 * RefusingSteps and HeldCopy replace the lowest step to make it fail or wait. Reports are read
 * from the fixture's lines or the captured log, and outcomes from the files themselves.
 */
#include "core/Errands/DesktopSortSettings.h"
#include "platform/desktop/MoveSource.h"
#include "platform/desktop/MoveSteps.h"
#include "platform/desktop/QuotedPath.h"
#include "platform/files/Defaults.h"
#include "platform/runloop/WorkerPool.h"
#include "tests/core/Errands/ErrandFixture.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/RunUntil.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace dioravel {
namespace {

using test::ErrandFixture;
using test::FakeScene;
using test::screenAt;

std::string textOf(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return { std::istreambuf_iterator<char>(in), {} };
}

// Loose files in Docs' way on a Desktop with one world, sorted by the watcher's quiet steps.
struct SortingDesktop : ErrandFixture {
    std::shared_ptr<FakeScene> scene = std::make_shared<FakeScene>(Rect { 0, 0, 1000, 800 });

    // Docs exists both on disk and as an icon before the first tick: an errand into it needs the
    // icon's frame, and a missing folder would cost a sort step to make before it took files. The
    // scene is shared with the runner so that a test can read its calls.
    SortingDesktop()
    {
        layers({ screenAt(0) });
        runner->scenes = { scene };
        std::filesystem::create_directory(desktop / "Docs");
        host.place("Docs", { 800, 400 });
    }
    void file(const std::string& name, Point centre)
    {
        // The temporary stream closes at the end of this statement, so its write can't overwrite
        // the older time set next. Five minutes of age keeps the file from being passed over as
        // just saved, and content equal to the name lets textOf show that a file is intact.
        std::ofstream(desktop / name) << name;
        std::filesystem::last_write_time(desktop / name, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
        host.place(name, centre);
    }
    // The watcher's ticks, every 4 s, for this long.
    void tick(double seconds)
    {
        // tick(20) makes five calls, at about 0, 4, 8, 12 and 16 s from its start. Each call comes
        // before its 4 s, so what it starts has that time to run.
        for (double end = queue.now() + seconds; queue.now() < end;) {
            runner->sortDesktop(true);
            queue.advance(4);
        }
    }
    DesktopItem item(const std::string& name) const
    {
        for (const IconFrame& icon : host.iconFrames()) {
            if (icon.name == name)
                return { name, icon.frame, desktop / name };
        }
        return {};
    }
    bool sorted(const std::string& name) const { return std::filesystem::exists(desktop / "Docs" / name); }
    long count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }
};

// Renames of the named files fail, as a full or read-only target or a name too long would; every
// attempt is noted with its time.
struct RefusingSteps final : MoveSteps {
    explicit RefusingSteps(const MainQueue& queue)
        : queue(queue)
    {
    }
    const MainQueue& queue;
    std::map<std::string, int> refused;
    std::map<std::string, std::vector<double>> attempts;

    int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        // Noted before the refusal is looked up, so attempts that go through count too. A refused
        // name gets its errno value back and the disk isn't touched.
        attempts[from.filename().string()].push_back(queue.now());
        auto refusal = refused.find(from.filename().string());
        return refusal != refused.end() ? refusal->second : MoveSteps::renameNoReplace(from, to);
    }
};

TEST(DesktopMover, AFileThatCannotMoveWaitsLongerEachTimeWhileTheOthersAreSorted)
{
    test::CapturedLog log;
    SortingDesktop f;
    RefusingSteps steps(f.queue);
    steps.refused["a.txt"] = ENAMETOOLONG;
    f.moveWith({ nullptr, &steps, nullptr });
    f.file("a.txt", { 300, 400 });
    f.file("b.txt", { 300, 300 });
    f.file("c.txt", { 300, 200 });

    f.tick(40);
    EXPECT_TRUE(f.sorted("b.txt"));
    EXPECT_TRUE(f.sorted("c.txt"));
    EXPECT_EQ(steps.attempts["a.txt"].size(), 1u);
    // Over the 380 s in all, the tries come at about 0, 60 and 180 s after the first. If the wait
    // stopped growing at two minutes, a fourth would come at about 300 s, so exactly three shows
    // that it still grows.
    f.tick(340);
    const std::vector<double>& a = steps.attempts["a.txt"];
    ASSERT_EQ(a.size(), 3u);
    // Set aside for a minute, then two; a tick and an errand's walk may come on top.
    EXPECT_GE(a[1] - a[0], 60);
    EXPECT_LT(a[1] - a[0], 75);
    EXPECT_GE(a[2] - a[1], 120);
    EXPECT_LT(a[2] - a[1], 135);
    // Each failure is told once, by the move.
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                  [](const std::string& line) { return line.starts_with("desktop: couldn't move "); }),
        3);
    EXPECT_EQ(f.lines, std::vector<std::string> {});
    EXPECT_EQ(textOf(f.desktop / "a.txt"), "a.txt");

    // Saved again, the file is tried at the next tick, and now it moves.
    steps.refused.clear();
    std::ofstream(f.desktop / "a.txt", std::ios::app) << " v2";
    // A minute of age is past just saved, yet newer than the five minutes the file was first
    // given, so it reads as changed.
    std::filesystem::last_write_time(f.desktop / "a.txt", std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
    const double changed = f.queue.now();
    f.tick(20);
    ASSERT_EQ(steps.attempts["a.txt"].size(), 4u);
    EXPECT_LT(steps.attempts["a.txt"][3] - changed, 10);
    EXPECT_EQ(textOf(f.desktop / "Docs" / "a.txt"), "a.txt v2");
    const std::string moved = "desktop: moved " + quotedPath(f.desktop / "a.txt") + " to " + quotedPath(f.desktop / "Docs" / "a.txt");
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), moved), 1);
}

TEST(DesktopMover, OnlyTheCopyHoldingTheDesktopsLockMovesFilesAndItTakesOverWhenTheOtherEnds)
{
    SortingDesktop f;
    test::TempFolder runtime;
    // Two lock objects on one path exclude each other even within one process, so the test can
    // play both copies.
    auto otherCopy = std::make_unique<DesktopMoverLock>(runtime / "desktop.lock");
    ASSERT_TRUE(otherCopy->take());
    f.moveThrough(std::make_shared<DesktopMover>(f.queue, f.desktop.path(), f.log, f.consent.settings,
        std::make_unique<DesktopMoverLock>(runtime / "desktop.lock")));
    f.file("a.txt", { 300, 400 });
    f.file("b.txt", { 300, 300 });

    f.tick(20);
    f.runner->carryInto(f.item("a.txt"), f.item("Docs"));
    EXPECT_FALSE(f.runner->busy());
    EXPECT_EQ(f.lines, (std::vector<std::string> { "sort: not moving any file: another running copy moves the files on this Desktop", "errand: not carrying a.txt into Docs: another running copy moves the files on this Desktop" }));
    EXPECT_TRUE(std::filesystem::is_empty(f.desktop / "Docs"));

    // Destroying the lock object is what frees the lock. The lines are cleared next so that
    // front() is the first thing said after the takeover.
    otherCopy.reset();
    f.lines.clear();
    f.tick(40);
    EXPECT_TRUE(f.sorted("a.txt"));
    EXPECT_TRUE(f.sorted("b.txt"));
    EXPECT_EQ(f.lines.front(), "sort: moving files again: this copy holds the Desktop's lock now");
    EXPECT_EQ(f.count("sort: moving files again: this copy holds the Desktop's lock now"), 1);
}

// The studio, or --ask-accessibility in another process, writes the consent into the settings file.
void writeConsent(const ErrandFixture& f, bool allowed)
{
    // A second Defaults on the same file stands for the other writer, so the settings under test
    // notice the change only by reading the file again.
    Defaults(f.consent.defaults.file()).setBoolean(DesktopSortSettings::allowedKey, allowed);
}

const std::string notAllowed = "the avatar may not move files on your Desktop: switch on \"Let the avatar move files on "
                               "my Desktop\" in the studio's Errands card";

// The mover itself refuses every move without the user's consent or without the Desktop's lock,
// whoever asks: a move called directly, an errand into a folder, an errand to a spot, a sort step.
TEST(DesktopMover, RefusesEveryMoveWithoutConsentOrWithoutTheLock)
{
    test::TempFolder runtime;
    DesktopMoverLock otherCopy(runtime / "held.lock");
    ASSERT_TRUE(otherCopy.take());
    const std::string heldElsewhere = "another running copy moves the files on this Desktop";
    struct Case {
        const char* what;
        bool allowed;
        std::function<std::unique_ptr<DesktopMoverLock>()> lock;
        std::string reason;
    };
    const Case cases[] {
        { "consent not given", false, [&] { return std::make_unique<DesktopMoverLock>(runtime / "free.lock"); }, notAllowed },
        { "the lock held by another copy", true, [&] { return std::make_unique<DesktopMoverLock>(runtime / "held.lock"); },
            heldElsewhere },
        { "no lock given", true, [] { return nullptr; }, "this copy has no lock for the Desktop" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SortingDesktop f;
        writeConsent(f, c.allowed);
        auto mover = std::make_shared<DesktopMover>(f.queue, f.desktop.path(), f.log, f.consent.settings, c.lock());
        f.moveThrough(mover);
        f.file("a.txt", { 300, 400 });

        // Two layers: the optional is filled once the result has come through the queue, and the
        // Result inside tells whether the move succeeded. Without the drain the first check could
        // run too early.
        std::optional<Result<std::filesystem::path>> moved;
        mover->move(f.desktop / "a.txt", f.desktop / "Docs").detach(f.queue, [&](auto result) { moved = *result; });
        f.queue.drain();
        ASSERT_TRUE(moved);
        ASSERT_FALSE(*moved);
        EXPECT_EQ(moved->error().message, c.reason);
        f.runner->carryInto(f.item("a.txt"), f.item("Docs"));
        f.runner->start(f.item("a.txt"), { 100, 100 });
        f.tick(20);
        EXPECT_FALSE(f.runner->busy());
        EXPECT_EQ(f.host.position("a.txt"), (Point { 300, 400 }));
        // Exactly three lines: each errand gives its reason, and sorting gives it once over five
        // ticks.
        EXPECT_EQ(f.lines, (std::vector<std::string> { "sort: not moving any file: " + c.reason, "errand: not carrying a.txt into Docs: " + c.reason, "errand: not carrying a.txt: " + c.reason }));
        EXPECT_EQ(textOf(f.desktop / "a.txt"), "a.txt");
        EXPECT_TRUE(std::filesystem::is_empty(f.desktop / "Docs"));
    }
}

// Consent taken back in the settings file while the avatar is on its way stops the move it went
// for; taken back while it carries a moved file lets it put that one down. Either way the errand
// ends with the avatar home and idle, and no file moves after, until consent is given again.
TEST(DesktopMover, ConsentWithdrawnMidErrandEndsItAfterTheFileInHandAndMovesNoMore)
{
    struct Case {
        const char* what;
        bool afterTheMove;
        std::vector<std::string> sorted;
    };
    const Case cases[] {
        { "on the way to the file", false, {} },
        { "carrying the moved file", true, { "a.txt" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SortingDesktop f;
        f.file("a.txt", { 300, 400 });
        f.file("b.txt", { 300, 300 });
        f.file("c.txt", { 300, 200 });
        f.runner->sortDesktop(true);
        ASSERT_TRUE(f.runner->busy());
        f.queue.advance(0.2);
        // Stepping by single frames stops at the first one where a.txt is in Docs, while the
        // avatar still carries it; a 4 s tick could run past that. The count caps the wait at 2000
        // x 0.016 = 32 s, and the first case skips the loop.
        for (int frame = 0; c.afterTheMove && !f.sorted("a.txt") && frame < 2000; ++frame)
            f.queue.advance(0.016);
        ASSERT_EQ(f.sorted("a.txt"), c.afterTheMove);
        ASSERT_TRUE(f.runner->busy());
        writeConsent(f, false);

        f.tick(120);
        EXPECT_FALSE(f.runner->busy());
        // One begin and one end over thirty ticks: the errand under way was finished and no second
        // one started.
        EXPECT_EQ(f.scene->calls, (std::vector<std::string> { "begin", "end" }));
        EXPECT_FALSE(f.runner->overlays->overlays()[0]->isShown());
        std::vector<std::string> sorted;
        for (const char* name : { "a.txt", "b.txt", "c.txt" }) {
            if (f.sorted(name))
                sorted.push_back(name);
            else
                EXPECT_EQ(textOf(f.desktop / name), name);
        }
        EXPECT_EQ(sorted, c.sorted);
        EXPECT_EQ(f.count("sort: not moving any file: " + notAllowed), 1);

        writeConsent(f, true);
        f.tick(120);
        EXPECT_TRUE(f.sorted("b.txt"));
        EXPECT_TRUE(f.sorted("c.txt"));
        EXPECT_EQ(f.count("sort: moving files again: the avatar may move files on your Desktop"), 1);
    }
}

// A move across file systems whose copy holds until the test lets it go; it notes the thread it
// ran on.
struct HeldCopy final : MoveSteps {
    explicit HeldCopy(std::filesystem::path desktop)
        : desktop(std::move(desktop))
    {
    }
    std::filesystem::path desktop;
    std::mutex lock;
    std::condition_variable changed;
    // Guarded by lock, like released and thread. Waiting on flags rather than on bare
    // notifications means it doesn't matter which thread arrives first.
    bool entered = false;
    bool released = false;
    std::thread::id thread;

    int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        // EXDEV is what a rename between file systems fails with, and it sends the mover on to
        // copy. Only sources directly in the Desktop get it; other renames run for real.
        return from.parent_path() == desktop ? EXDEV : MoveSteps::renameNoReplace(from, to);
    }
    int copy(const MoveSource& from, const std::filesystem::path& to) override
    {
        std::unique_lock held(lock);
        entered = true;
        thread = std::this_thread::get_id();
        changed.notify_all();
        // The wait gives up the mutex while it sleeps, so waitEntered and release can take it.
        // After ten seconds it goes on unreleased, so a failed test ends instead of hanging.
        changed.wait_for(held, std::chrono::seconds(10), [this] { return released; });
        return MoveSteps::copy(from, to);
    }
    bool waitEntered()
    {
        std::unique_lock held(lock);
        return changed.wait_for(held, std::chrono::seconds(10), [this] { return entered; });
    }
    void release()
    {
        std::lock_guard held(lock);
        released = true;
        changed.notify_all();
    }
};

TEST(DesktopMover, ASlowMoveRunsOnAWorkerWhileTheQueueRunsAndTheErrandGoesOnWithItsResult)
{
    test::CapturedLog log;
    SortingDesktop f;
    HeldCopy steps(f.desktop.path());
    // Declared after steps, so the pool goes first at the end of the test, while the steps its
    // worker may be using still exist.
    WorkerPool pool(f.queue, 1, "test-mover");
    f.moveWith({ &pool, &steps, nullptr });
    f.file("a.txt", { 300, 400 });
    int frames = 0;
    SourceHandle drawing = f.queue.every(1.0 / 30, [&] { ++frames; });

    f.runner->carryInto(f.item("a.txt"), f.item("Docs"));
    f.queue.advance(20);
    // The worker runs in real time, not on the queue's clock, so advancing the queue can't show
    // that the copy has begun.
    ASSERT_TRUE(steps.waitEntered());
    const int before = frames;
    f.queue.advance(1);
    EXPECT_GE(frames - before, 29);
    EXPECT_NE(steps.thread, std::this_thread::get_id());
    EXPECT_TRUE(f.runner->busy());
    const std::string moved = "desktop: moved " + quotedPath(f.desktop / "a.txt") + " to " + quotedPath(f.desktop / "Docs" / "a.txt");
    auto told = [&] { return std::count(log.lines.begin(), log.lines.end(), moved); };
    EXPECT_EQ(told(), 0);

    steps.release();
    // The result comes back from the worker at no fixed queue time, so the queue is run until the
    // line appears, and then given a minute for the avatar to finish.
    ASSERT_TRUE(test::runUntil(f.queue, [&] { return told() == 1; }));
    f.queue.advance(60);
    EXPECT_FALSE(f.runner->busy());
    EXPECT_EQ(f.lines, std::vector<std::string> {});
    EXPECT_EQ(textOf(f.desktop / "Docs" / "a.txt"), "a.txt");
    EXPECT_FALSE(std::filesystem::exists(f.desktop / "a.txt"));
    // The callback holds a reference to frames, which goes out of scope before the queue does.
    drawing.cancel();
}

}
}
