/*
 * Moves course folders on a Desktop onto their buildings and back to the side, and checks the
 * reported lines, the final icon places and the marker that says folders are placed. Time is
 * virtual, so a glide only proceeds when a test advances the queue. In the fixture, `keep` stores
 * the lines a finished run reports and `finishRun` advances the queue until they are there. The
 * last test swaps the scripted host for a real Desktop object, to see what reaches its positions
 * file.
 */
#include "core/Campus/CourseOrganizer.h"
#include "core/Campus/CourseDesktop.h"
#include "core/Campus/KestrowMap.h"
#include "core/Campus/ScheduleFile.h"
#include "platform/desktop/Desktop.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScriptedDesktopHost.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

using namespace dioravel;

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const Screen organizerScreen { { 0, 0, 1440, 900 }, { 0, 0, 1440, 900 }, 1, "laptop" };

// With `guessed` set, the line for a moved folder ends in "(usual building)", as it does for MATH
// 212 below.
Course taught(std::string code, std::string building, bool guessed = false)
{
    return { std::move(code), "T", std::move(building), "", {}, guessed };
}

// A Desktop folder with course folders and a file, a small campus, and the organizer over a
// scripted Desktop whose icons stand in a column at the left.
struct OrganizerFixture : ::testing::Test {
    // The order of these members matters: each is built after the ones it refers to, and
    // destruction runs backwards, so the organizer goes before the desktop, host and queue it
    // works with.
    VirtualClock clock;
    MainQueue queue { clock };
    test::TempFolder temp;
    test::ScriptedDesktopHost host { temp / "Desktop" };
    KestrowMap map;
    // In-between glide steps: (name, centre y up).
    std::vector<std::pair<std::string, Point>> shown;
    CourseDesktop desktop { host, [] { return std::vector<Screen> { organizerScreen }; },
        [this](const std::string& name, Point centre) { shown.emplace_back(name, centre); } };
    // Optional because it can only be built in SetUp, once the map has been loaded.
    std::optional<CourseOrganizer> organizer;
    // Empty until a run reports. A test that starts a second run resets it first, or `finishRun`
    // would return at once with the old lines.
    std::optional<Lines> lines;
    // Each course covers a case: an exact building name, the same name in another case and only
    // guessed, a building the map lacks, and HIST 300, which has no folder on the Desktop and so
    // appears in no line.
    std::vector<Course> courses { taught("CS 201", "Harlow Hall"), taught("MATH 212", "harlow hall", true),
        taught("ECON 101", "North Farm"), taught("HIST 300", "Harlow Hall") };

    void SetUp() override
    {
        fs::create_directories(temp / "campus");
        // The building stands at the exact centre of the image: 2060 of 4120 across and 1218 of
        // 2436 down.
        dioravel::testing::writeFile(temp / "campus" / KestrowMap::buildingsName, R"({"image": [4120, 2436], "buildings": [
            {"name": "Harlow Hall", "x": 2060, "y": 1218, "w": 40, "h": 30}]})");
        map = KestrowMap::load(temp / "campus");
        organizer.emplace(queue, desktop, map, temp / "support");
        double y = 850;
        for (const char* name : { "CS 201", "MATH 212", "ECON 101", "Photos", "notes.txt" }) {
            if (std::string(name).ends_with(".txt"))
                dioravel::testing::writeFile(temp / "Desktop" / name, "x");
            else
                fs::create_directories(temp / "Desktop" / name);
            // `place` counts y from the bottom while `at` counts it from the top. On the 900-point
            // screen the first icon's 850 is 50 from the top, and the next one's 732 is 168.
            host.place(name, { 100, y });
            y -= 118;
        }
    }

    // Desktop position (y down) of an icon.
    Point at(const std::string& name) { return *desktop.position(name); }
    // Measured from the top like `at`, so the two can be compared directly; `host.place` needs 900
    // minus this y.
    Point hall() { return map.screenPoint(2060, 1218, organizerScreen, 900); }

    void finishRun()
    {
        // At most 1000 steps of 0.01, or ten virtual seconds, so a run that does not end fails the
        // assertion instead of looping on.
        for (int i = 0; i < 1000 && !lines; ++i)
            queue.advance(0.01);
        ASSERT_TRUE(lines);
    }
    CourseOrganizer::Done keep()
    {
        return [this](const Lines& reported) { lines = reported; };
    }
};

}

TEST_F(OrganizerFixture, FoldersGlideOneAfterAnotherOntoTheirBuildings)
{
    ASSERT_TRUE(organizer->organize(courses, keep()));
    EXPECT_TRUE(organizer->busy());
    EXPECT_TRUE(ScheduleFile::foldersPlaced(temp / "support")) << "written before any icon moves";
    finishRun();
    EXPECT_EQ(*lines, (Lines { "Moved CS 201 \u2192 Harlow Hall", "Moved MATH 212 \u2192 harlow hall (usual building)", "ECON 101: no building on the map for this course" }));
    EXPECT_EQ(organizer->lastLines(), *lines);
    EXPECT_FALSE(organizer->busy());

    // Kept exactly at their places, cut to whole points, one row centred on the building.
    EXPECT_EQ(at("CS 201"), (Point { std::trunc(hall().x), std::trunc(hall().y) }));
    EXPECT_EQ(at("MATH 212"), (Point { std::trunc(hall().x), std::trunc(hall().y) })) << "a group of its own spelling";

    // CS 201 glided first, to the end, then MATH 212: about 36 steps each, eased in and out.
    std::vector<double> xs;
    // Index of the first step that is not CS 201's, with 0 meaning none yet; that works because
    // the first step belongs to CS 201. If the two glides were mixed, `xs` would gather steps from
    // beyond this index and the two numbers would differ.
    std::size_t firstMath = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].first == "CS 201")
            xs.push_back(shown[i].second.x);
        else if (!firstMath)
            firstMath = i;
    }
    EXPECT_EQ(firstMath, xs.size());
    // A glide of 0.6 s at about 60 steps a second gives 36; the bounds leave room for a step more
    // or less at the ends.
    EXPECT_GE(xs.size(), 34u);
    EXPECT_LE(xs.size(), 37u);
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    // Compares the first step's width with one from the middle of the glide, where easing makes
    // the steps wider.
    EXPECT_LT(xs[1] - xs[0], xs[xs.size() / 2 + 1] - xs[xs.size() / 2]) << "slow at the start";

    // The files all stay where they were.
    EXPECT_EQ(temp.names(), (Lines { "Desktop", "campus", "support" }));
    EXPECT_EQ(dioravel::testing::readFile(temp / "Desktop" / "notes.txt"), "x");
}

TEST_F(OrganizerFixture, LinesForSortingFoldersAlreadyThereAndFailures)
{
    host.arrange();
    // Three points off the building in both directions still counts as being there, so this folder
    // is reported without a glide.
    host.place("MATH 212", { hall().x + 3, 900 - hall().y - 3 });
    host.positionFailures["CS 201"] = "the Desktop has no item named \"CS 201\"";
    ASSERT_TRUE(organizer->organize(courses, keep()));
    finishRun();
    // Lines come in the order things are settled: sorting first, then folders already in place,
    // then the moves, and last the courses without a building. That is why MATH 212 precedes CS
    // 201 here, though CS 201 glides first in the test above.
    EXPECT_EQ(*lines, (Lines { "Turned off Sort By on the Desktop so the folders can stay put.", "MATH 212 is already on harlow hall", "CS 201: couldn't move it (the Desktop has no item named \"CS 201\")", "ECON 101: no building on the map for this course" }));
    EXPECT_EQ(host.calls.front(), "setNotArranged") << "before the first folder moves";
    EXPECT_TRUE(ScheduleFile::foldersPlaced(temp / "support")) << "kept even when moves fail";
}

TEST_F(OrganizerFixture, WithoutCourseFoldersTheLineNamesAnExample)
{
    struct Case {
        std::vector<Course> courses;
        const char* line;
    };
    // The example is the code of a course in the list; with an empty list it falls back to CS 201.
    const Case cases[] = {
        { {}, "No Desktop folder is named after a course (e.g. \"CS 201\")." },
        { { taught("PHYS 150", "Harlow Hall") }, "No Desktop folder is named after a course (e.g. \"PHYS 150\")." },
    };
    for (const Case& c : cases) {
        lines.reset();
        ASSERT_TRUE(organizer->organize(c.courses, keep()));
        ASSERT_TRUE(lines) << "nothing to glide: done before organize returns";
        EXPECT_EQ(*lines, (Lines { c.line }));
    }
    // With no folder to place, no marker may be left, since it would claim that folders stand on
    // the map.
    EXPECT_FALSE(ScheduleFile::foldersPlaced(temp / "support"));

    // Only a folder without a building: its line, and no marker.
    lines.reset();
    ASSERT_TRUE(organizer->organize({ taught("ECON 101", "") }, keep()));
    EXPECT_EQ(*lines, (Lines { "ECON 101: no building on the map for this course" }));
    EXPECT_FALSE(ScheduleFile::foldersPlaced(temp / "support"));
}

TEST_F(OrganizerFixture, OneRunAtATime)
{
    int changes = 0;
    organizer->addListener([&changes] { ++changes; });
    ASSERT_TRUE(organizer->organize(courses, keep()));
    // Stops halfway through the first folder's glide of 0.6 s, so both requests below meet a busy
    // organizer.
    queue.advance(0.3);
    // Captured only from here on, so the log holds just the two refusals.
    test::CapturedLog log;
    std::optional<Lines> second;
    EXPECT_FALSE(organizer->organize(courses, [&second](const Lines& reported) { second = reported; }));
    EXPECT_FALSE(organizer->returnToSide(courses, [&second](const Lines& reported) { second = reported; }));
    EXPECT_EQ(log.lines, (Lines { "organize: folders are still gliding; organizing is not started.", "organize: folders are still gliding; returning the folders is not started." }));
    finishRun();
    // Gives a late call to `second` time to show up before the check that there was none.
    queue.advance(5);
    EXPECT_FALSE(second) << "a refused run never calls back";
    EXPECT_EQ(changes, 2) << "busy, then done";
    EXPECT_TRUE(organizer->returnToSide(courses, keep()));
}

TEST_F(OrganizerFixture, ReturningBringsTheFoldersBackToTheSide)
{
    ASSERT_TRUE(organizer->organize(courses, keep()));
    finishRun();
    // The other icons stand at the left: the course folders get a column of their own at the right.
    lines.reset();
    // 65 from the top, given from the bottom: the first slot of the side column, so this folder
    // needs no move.
    host.place("ECON 101", { 1361, 900 - 65 });
    ASSERT_TRUE(organizer->returnToSide(courses, keep()));
    EXPECT_FALSE(ScheduleFile::foldersPlaced(temp / "support")) << "removed at once";
    finishRun();
    // ECON 101 sits in the first slot already; the others follow by their height on the screen.
    EXPECT_EQ(*lines, (Lines { "Moved CS 201 back to the side", "Moved MATH 212 back to the side" }));
    // Slots are 118 apart: 65 is taken by ECON 101, which leaves 183 and 301 for the other two.
    EXPECT_EQ(at("CS 201"), (Point { 1361, 183 }));
    EXPECT_EQ(at("MATH 212"), (Point { 1361, 301 }));
    EXPECT_EQ(at("Photos").x, 100) << "not a course folder";

    // Again: nothing to move, and the marker stays away.
    lines.reset();
    // The marker is put back by hand to show that a return with nothing to move clears it too.
    ScheduleFile::setFoldersPlaced(temp / "support", true);
    ASSERT_TRUE(organizer->returnToSide(courses, keep()));
    EXPECT_EQ(*lines, Lines {});
    EXPECT_FALSE(ScheduleFile::foldersPlaced(temp / "support"));
    EXPECT_EQ(temp.names(), (Lines { "Desktop", "campus", "support" }));
}

TEST_F(OrganizerFixture, TheGlideLogTellsEachStep)
{
    test::ScopedEnv glideLog("HAVRELLE_GLIDE_LOG", "");
    test::CapturedLog log;
    // A single course, so that its glide's closing lines are the last ones in the log.
    ASSERT_TRUE(organizer->organize({ taught("CS 201", "Harlow Hall") }, keep()));
    finishRun();
    ASSERT_GE(log.lines.size(), 3u);
    EXPECT_TRUE(log.lines[0].starts_with("glide: t=0.000 step ")) << log.lines[0];
    EXPECT_TRUE(log.lines[0].ends_with(" ms"));
    std::string frames = log.lines[log.lines.size() - 2];
    EXPECT_TRUE(frames.starts_with("glide: ") && frames.ends_with(" frames in 0.60s")) << frames;
    // The icon's place is checked 0.08 s after the glide's 0.60 s are over.
    EXPECT_EQ(log.lines.back(), "glide: checked at 0.68s");
}

TEST(CourseOrganizerOnOwnDesktop, InBetweenStepsAreShownOnlyTheLastIsKept)
{
    VirtualClock clock;
    MainQueue queue { clock };
    test::TempFolder temp;
    fs::create_directories(temp / "Desktop" / "CS 201");
    dioravel::testing::writeFile(temp / "campus" / KestrowMap::buildingsName,
        R"({"image": [4120, 2436], "buildings": [{"name": "Harlow Hall", "x": 2060, "y": 1218, "w": 40, "h": 30}]})");
    KestrowMap map = KestrowMap::load(temp / "campus");
    struct Case {
        fs::path positions;
        const char* line;
    };
    // A positions file that cannot be written: the icon was shown on its building but not kept there.
    dioravel::testing::writeFile(temp / "blocker", "");
    const Case cases[] = {
        { temp / "positions.json", "Moved CS 201 \u2192 Harlow Hall" },
        { temp / "blocker" / "positions.json", "CS 201: couldn't move it (the position of \"CS 201\" could not be kept in " },
    };
    for (const Case& c : cases) {
        Desktop::Services services;
        services.screens = [] { return std::vector<Screen> { organizerScreen }; };
        Desktop own(DesktopFolder(temp / "Desktop"), std::make_unique<DesktopPositions>(c.positions), services);
        // The Desktop has to read its folder first, so that it knows CS 201 before the organizer
        // looks for it.
        own.reload();
        std::vector<std::string> written;
        // Each in-between step is shown and the positions file is read right after it, so a step
        // that wrote to the file would make the samples differ.
        CourseDesktop desktop(own, services.screens, [&own, &c, &written](const std::string& name, Point centre) {
            own.showAt(name, centre);
            written.push_back(dioravel::testing::readFile(c.positions));
        });
        CourseOrganizer organizer(queue, desktop, map, temp / "support");
        std::optional<Lines> lines;
        ASSERT_TRUE(organizer.organize({ taught("CS 201", "Harlow Hall") }, [&lines](const Lines& reported) { lines = reported; }));
        // Two seconds cover the one glide and the check after it.
        queue.advance(2);
        ASSERT_TRUE(lines);
        ASSERT_EQ(lines->size(), 1u);
        EXPECT_TRUE(lines->front().starts_with(c.line)) << lines->front();
        // Makes sure a whole glide was sampled; with a single sample the comparison below would
        // hold by itself.
        EXPECT_GT(written.size(), 30u);
        EXPECT_EQ(written.back(), written.front()) << "no in-between step reaches the file";
    }
    EXPECT_TRUE(fs::is_directory(temp / "Desktop" / "CS 201"));
}
