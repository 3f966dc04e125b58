#include "core/Studio/CampusSchedule.h"

#include "core/Campus/CourseDesktop.h"
#include "core/Campus/CourseOrganizer.h"
#include "core/Campus/KestrowMap.h"
#include "core/Campus/ScheduleFile.h"
#include "platform/net/HttpStream.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RunUntil.h"
#include "tests/support/ScriptedDesktopHost.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace dioravel;

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using test::LoopbackServer;

const Screen laptop { { 0, 0, 1440, 900 }, { 0, 0, 1440, 900 }, 1, "laptop" };

// The service's whole reply with the answer as its one text block.
std::string replyWith(const std::string& answer)
{
    return LoopbackServer::head(200, "application/json")
        + nlohmann::json { { "content", { { { "type", "text" }, { "text", answer } } } }, { "stop_reason", "end_turn" } }.dump();
}

// Three courses: one in a building the map spells otherwise, one in a building the map lacks.
const std::string recordedAnswer = R"({"courses": [
    {"code": "CS 201", "title": "Data Structures", "building": "harlow hall", "room": "118", "aliases": ["CS201"], "guessed": false},
    {"code": "MATH 212", "title": "Linear Algebra", "building": "Harlow Hall", "room": "", "aliases": [], "guessed": true},
    {"code": "ECON 101", "title": "Markets", "building": "North Farm", "room": "B035", "aliases": [], "guessed": false}]})";

Course taught(std::string code) { return { std::move(code), "T", "Harlow Hall", "", {}, false }; }

// A Desktop folder with two course folders at the left, a campus map with one building, and the
// organizer over a scripted Desktop; the schedule reads through a loopback fake of the service.
struct CampusScheduleFixture : ::testing::Test {
    VirtualClock clock;
    MainQueue queue { clock };
    test::TempFolder temp;
    test::ScriptedDesktopHost host { temp / "Desktop" };
    KestrowMap map;
    CourseDesktop desktop { host, [] { return std::vector<Screen> { laptop }; } };
    std::optional<CourseOrganizer> organizer;
    std::optional<CampusSchedule> schedule;

    void SetUp() override
    {
        dioravel::testing::writeFile(temp / "campus" / KestrowMap::buildingsName,
            R"({"image": [4120, 2436], "buildings": [{"name": "Harlow Hall", "x": 2060, "y": 1218, "w": 40, "h": 30}]})");
        map = KestrowMap::load(temp / "campus");
        organizer.emplace(queue, desktop, map, support());
        double y = 850;
        for (const char* name : { "CS 201", "MATH 212" }) {
            fs::create_directories(temp / "Desktop" / name);
            host.place(name, { 100, y });
            y -= 118;
        }
        dioravel::testing::writeFile(temp / "week.png", "picture bytes");
    }

    void TearDown() override
    {
        schedule.reset();
        EXPECT_TRUE(test::runUntil(queue, [] { return HttpStream::activeTransfers() == 0; }));
        queue.drain();
    }

    fs::path support() const { return temp / "support"; }

    void open(const std::string& url)
    {
        schedule.emplace(queue,
            CampusSchedule::Services { { url, [] { return std::optional<std::string>("sk-test-schedule-5678"); } },
                [this]() -> const KestrowMap& { return map; }, [this]() -> CourseOrganizer& { return *organizer; }, support() });
    }

    Result<ClassSchedule::Reading> read()
    {
        std::optional<Result<ClassSchedule::Reading>> reading;
        schedule->read(temp / "week.png", [&reading](Result<ClassSchedule::Reading> got) { reading = std::move(got); });
        EXPECT_TRUE(test::runUntil(queue, [&reading] { return reading.has_value(); }));
        return reading.value_or(Error { "no answer" });
    }

    // Runs the virtual clock until the run's lines arrive.
    Lines finish(const std::optional<Lines>& lines)
    {
        for (int i = 0; i < 2000 && !lines; ++i)
            queue.advance(0.01);
        EXPECT_TRUE(lines);
        return lines.value_or(Lines {});
    }
};

}

TEST_F(CampusScheduleFixture, TheCoursesReadAreKeptForThisRunAndTheNext)
{
    LoopbackServer server({ { LoopbackServer::Step::send(replyWith(recordedAnswer)) },
        { LoopbackServer::Step::send(LoopbackServer::head(503, "text/plain") + "overloaded") } });
    open(server.url());
    EXPECT_EQ(schedule->courses(), 0u) << "no schedule file yet";

    Result<ClassSchedule::Reading> reading = read();
    ASSERT_TRUE(reading.ok()) << reading.error().message;
    EXPECT_EQ(reading->courses, 3u);
    EXPECT_EQ(reading->onMap, 2u) << "a building the map lacks is not on it";
    EXPECT_EQ(schedule->courses(), 3u);
    std::vector<Course> kept = ScheduleFile::load(support());
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].building, "Harlow Hall") << "the map's own spelling";
    EXPECT_EQ(kept[2].building, "");
    const std::string file = dioravel::testing::readFile(support() / ScheduleFile::fileName);

    // A failed reading says why and keeps the schedule, in the run and in the file.
    reading = read();
    ASSERT_FALSE(reading.ok());
    EXPECT_EQ(reading.error().message, "Claude returned HTTP 503: overloaded\n");
    EXPECT_EQ(schedule->courses(), 3u);
    EXPECT_EQ(dioravel::testing::readFile(support() / ScheduleFile::fileName), file);
    EXPECT_EQ(server.requests().size(), 2u);

    // The next start finds them.
    open(server.url());
    EXPECT_EQ(schedule->courses(), 3u);
}

TEST_F(CampusScheduleFixture, FoldersGoOnTheirBuildingAndBackOneRunAtATime)
{
    ASSERT_TRUE(ScheduleFile::save(support(), { taught("CS 201"), taught("MATH 212") }));
    // Nothing here reads a picture: no service is asked.
    LoopbackServer server(std::vector<LoopbackServer::Script> {});
    open(server.url());
    std::optional<Lines> placed;
    schedule->organize([&placed](Lines lines) { placed = std::move(lines); });
    EXPECT_EQ(finish(placed), (Lines { "Moved CS 201 \u2192 Harlow Hall", "Moved MATH 212 \u2192 Harlow Hall" }));
    EXPECT_TRUE(ScheduleFile::foldersPlaced(support()));

    // Another process kept a schedule of one course since: the way back follows the file.
    ASSERT_TRUE(ScheduleFile::save(support(), { taught("CS 201") }));
    std::optional<Lines> back;
    schedule->returnToSide([&back](Lines lines) { back = std::move(lines); });
    EXPECT_FALSE(ScheduleFile::foldersPlaced(support()));

    // Organizing while the folders glide back is refused at once, with a line, so that the card
    // does not wait for an answer that never comes.
    queue.advance(0.1);
    std::optional<Lines> refused;
    schedule->organize([&refused](Lines lines) { refused = std::move(lines); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, (Lines { "Folders are still gliding; organizing is not started." }));

    EXPECT_EQ(finish(back), (Lines { "Moved CS 201 back to the side" }));
    EXPECT_TRUE(server.requests().empty());
}
