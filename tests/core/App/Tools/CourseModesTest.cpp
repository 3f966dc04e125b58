/*
 * Runs the built program in its --organize and --return-folders modes, with a loopback server
 * answering in place of the hosted service. Each test prepares a Desktop, a campus map and a
 * schedule picture under a temporary home, then compares the program's output, exit status,
 * requests and the files it leaves. Runs within a test share that home, so a later run continues
 * from the positions, the stored schedule and the folders-placed marker of an earlier one.
 */
#include "core/App/Studio/StudioHost.h"
#include "platform/image/Image.h"
#include "platform/image/ImageFormats.h"
#include "platform/net/Base64.h"
#include "platform/notify/NoteCentre.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using dioravel::test::LoopbackServer;
using dioravel::testing::readFile;
using dioravel::testing::writeFile;

// The output, and the exit status as a number.
struct ModeRun {
    // Standard output and standard error together, since the command ends in 2>&1.
    std::string output;
    // Stays -1 when the run did not end by exiting, which no real exit status can equal.
    int status = -1;
};

// The main program off screen on a 1440 x 900 screen, with a Desktop, a campus and a home of
// its own under `home`, and the hosted service at `serviceURL`.
ModeRun runMode(const dioravel::test::TempFolder& home, const std::string& serviceURL, const std::string& arguments)
{
    // The paths are put in single quotes, so the home's path must not contain one. `arguments` is
    // inserted as it is, so callers quote their own paths. env keeps the rest of the caller's
    // environment, which is why DISPLAY and HAVRELLE_OFFLINE are removed by name.
    const std::string root = home.path().string();
    std::string command = "env -u DISPLAY -u HAVRELLE_OFFLINE HOME='" + root + "' XDG_DATA_HOME='" + root + "/data' XDG_CONFIG_HOME='"
        + root + "/config' XDG_RUNTIME_DIR='" + root + "/run' HAVRELLE_DEFAULTS_FILE='" + root + "/defaults.json' HAVRELLE_DESKTOP='" + root
        + "/Desktop' HAVRELLE_SCREENS=1440x900@1 HAVRELLE_KESTROW_WORLD='" + root
        + "/campus' HAVRELLE_SCHEDULE_MODEL=schedule-test ANTHROPIC_API_KEY=sk-modes ANTHROPIC_BASE_URL='" + serviceURL + "' '"
        + DIORAVEL_BINARY_DIR + "/bin/dioravel-core' " + arguments + " 2>&1";
    dioravel::testing::ShellRun shell = dioravel::testing::runShell(command);
    return { shell.output, WIFEXITED(shell.status) ? WEXITSTATUS(shell.status) : -1 };
}

// The courses are JSON inside the text of a JSON reply, so they are parsed twice. "harlow hall"
// differs from the map's name in case, and "Online" is no building on the map. The extra braces
// round the text block make "content" an array holding one object.
const std::string recordedReply = nlohmann::json {
    { "content",
        { { { "type", "text" },
            { "text", R"({"courses": [{"code": "BIOLOGY 120", "title": "Cells and Life", "building": "harlow hall", "room": "B035",
                "aliases": ["BIO 120"], "guessed": false}, {"code": "CHEM 110L", "title": "Chemistry Lab", "building": "Online",
                "room": "", "aliases": [], "guessed": true}]})" } } } },
    { "stop_reason", "end_turn" }
}.dump();

// Each test gets a new home, so no schedule, positions or marker carries over from another test.
struct CourseModes : ::testing::Test {
    dioravel::test::TempFolder home;

    void SetUp() override
    {
        writeFile(home / "campus/manifest.json", "{}");
        // The map image has the size of the screen, 1440 x 900, so a building's coordinates need
        // no scaling, only a flip of y.
        writeFile(home / "campus/buildings.json",
            R"({"image": [1440, 900], "buildings": [{"name": "Harlow Hall", "x": 720, "y": 300, "w": 80, "h": 60}]})");
        ASSERT_TRUE(dioravel::ImageIO::writePng(home / "campus/world.png", dioravel::Image::blank(1440, 900)));
        // "BIO 120" matches a course by its alias, "chem 110L" matches a code apart from case, and
        // "Photos" matches none.
        for (const char* folder : { "Desktop/BIO 120", "Desktop/chem 110L", "Desktop/Photos" })
            fs::create_directories(home / folder);
        // These bytes are no picture, yet the first test expects a request to be sent for them: a
        // .png is not rejected for its contents.
        writeFile(home / "schedule.png", "picture bytes");
        writeFile(home / "Desktop/notes.txt", "keep me");
    }

    // Reads the file anew on each call, so it shows what the latest run left. Each position is an
    // [x, y] pair with y counted from the bottom of the screen.
    nlohmann::json positions() const { return nlohmann::json::parse(readFile(home / "data/dioravel/desktop-positions.json")); }
};

}

TEST_F(CourseModes, OrganizePlacesTheFoldersAndReturnBringsThemBack)
{
    LoopbackServer server({ { LoopbackServer::Step::send(LoopbackServer::head(200, "application/json") + recordedReply) } });
    ModeRun organized = runMode(home, server.url(), "--organize '" + (home / "schedule.png").string() + "'");
    EXPECT_EQ(organized.status, 0) << organized.output;
    EXPECT_EQ(organized.output,
        "Reading " + (home / "schedule.png").string() + " with schedule-test...\n"
                                                        "  BIOLOGY 120  Cells and Life  ->  Harlow Hall B035\n"
                                                        "  CHEM 110L  Chemistry Lab  ->  (not on the map)   [usual]\n"
                                                        "  Moved BIO 120 \u2192 Harlow Hall\n"
                                                        "  chem 110L: no building on the map for this course\n");
    ASSERT_EQ(server.requests().size(), 1u);
    // The building's centre, (720, 300) from the top, is (720, 600) from the bottom.
    EXPECT_EQ(positions()["BIO 120"], (nlohmann::json { 720, 600 }));
    EXPECT_TRUE(fs::exists(home / "data/dioravel/folders-placed"));
    // Both courses are stored, also the one that could not be placed, and the building takes the
    // map's spelling instead of the reply's "harlow hall".
    nlohmann::json saved = nlohmann::json::parse(readFile(home / "data/dioravel/schedule.json"));
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0]["building"], "Harlow Hall");

    // chem 110L is moved too, although the first run found no building for it and left it where it
    // was.
    ModeRun returned = runMode(home, server.url(), "--return-folders");
    EXPECT_EQ(returned.status, 0) << returned.output;
    // They join the column of the other icons at the right edge, the top-most folder first.
    EXPECT_EQ(returned.output, "Moved chem 110L back to the side\nMoved BIO 120 back to the side\n");
    EXPECT_FALSE(fs::exists(home / "data/dioravel/folders-placed"));
    // Photos and notes.txt stand in the grid's column at x = 1376, 152 and 360 from the top: the
    // free places of that column are 270 and 506.
    EXPECT_EQ(positions()["chem 110L"], (nlohmann::json { 1376, 900 - 270 }));
    // Positions count from the bottom: 900 - 270 = 630 for the first folder and 900 - 506 = 394
    // for the second.
    EXPECT_EQ(positions()["BIO 120"], (nlohmann::json { 1376, 900 - 506 }));

    // The run before removed the folders-placed marker, so a second return finds nothing to do.
    ModeRun again = runMode(home, server.url(), "--return-folders");
    EXPECT_EQ(again.output, "Nothing to move.\n");

    // Every file and folder is still there.
    std::vector<std::string> desktop;
    for (const auto& entry : fs::directory_iterator(home / "Desktop"))
        desktop.push_back(entry.path().filename().string());
    // A directory is listed in no set order. Sorting compares bytes, so the capitals come before
    // "chem 110L".
    std::sort(desktop.begin(), desktop.end());
    EXPECT_EQ(desktop, (std::vector<std::string> { "BIO 120", "Photos", "chem 110L", "notes.txt" }));
    EXPECT_EQ(readFile(home / "Desktop/notes.txt"), "keep me");
}

TEST_F(CourseModes, OrganizeSendsGifAndWebpAsTheyAreAndOtherPicturesAsPng)
{
    struct Case {
        const char* name;
        const char* mediaType;
    };
    const Case cases[] = {
        { "schedule.gif", "image/gif" },
        { "schedule.webp", "image/webp" },
        { "schedule.tif", "image/png" },
        { "schedule.bmp", "image/png" },
        { "schedule.heic", "image/png" },
    };
    const fs::path pictures = fs::path(DIORAVEL_SOURCE_DIR) / "tests/platform/image/pictures";
    for (const Case& test : cases) {
        fs::copy_file(pictures / test.name, home / test.name);
        // A new server for each case, so its first request belongs to this picture.
        LoopbackServer server({ { LoopbackServer::Step::send(LoopbackServer::head(200, "application/json") + recordedReply) } });
        ModeRun run = runMode(home, server.url(), "--organize '" + (home / test.name).string() + "'");
        EXPECT_EQ(run.status, 0) << test.name << ": " << run.output;
        ASSERT_EQ(server.requests().size(), 1u) << test.name;
        const std::string request = server.requests()[0];
        // The recorded request is raw HTTP; the body starts after the empty line, four bytes past
        // where "\r\n\r\n" is found.
        nlohmann::json body = nlohmann::json::parse(request.substr(request.find("\r\n\r\n") + 4));
        const nlohmann::json& source = body["messages"][0]["content"][0]["source"];
        EXPECT_EQ(source["media_type"], test.mediaType) << test.name;
        const std::string file = readFile(home / test.name);
        // The span only points into `file`, so that string has to live as long as `bytes` is used.
        std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
        // Comparing through string_view compares the text; two char pointers would compare
        // addresses.
        if (std::string_view(test.mediaType) != "image/png") {
            EXPECT_EQ(source["data"], dioravel::Base64::encode(bytes)) << test.name;
            continue;
        }
        // The picture as every reader decodes it, written as PNG.
        dioravel::Result<dioravel::Image> picture = dioravel::ImageFormats::decode(bytes);
        ASSERT_TRUE(picture.ok()) << test.name << ": " << picture.error().message;
        // The expected PNG comes from the same decoder the other readers use, so this known width
        // is the one check that does not depend on comparing its output with itself.
        EXPECT_EQ(picture->width, 3) << test.name;
        // Compares the encoded bytes, so the PNG writer must give the same output for the same
        // pixels in the program and in the test.
        EXPECT_EQ(source["data"], dioravel::Base64::encode(dioravel::ImageIO::encodePng(*picture).value())) << test.name;
    }
}

TEST_F(CourseModes, AnUnreadablePictureLeavesTheScheduleAsItWas)
{
    // The newline is part of the comparison after the run: a failed read must leave the stored
    // schedule byte for byte the same.
    writeFile(home / "data/dioravel/schedule.json", "[]\n");
    LoopbackServer server(std::vector<LoopbackServer::Script> {});
    ModeRun run = runMode(home, server.url(), "--organize '" + (home / "missing.png").string() + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output,
        "Reading " + (home / "missing.png").string() + " with schedule-test...\nCouldn't read the schedule: Couldn't read that image.\n");
    EXPECT_EQ(readFile(home / "data/dioravel/schedule.json"), "[]\n");
    // The picture is found unreadable before anything is sent.
    EXPECT_TRUE(server.requests().empty());

    // Without a picture the stored courses are organized: none here.
    ModeRun stored = runMode(home, server.url(), "--organize --debug");
    // An empty course list can match no folder, but having nothing to organize is not an error, so
    // the status is 0.
    EXPECT_EQ(stored.status, 0);
    EXPECT_EQ(stored.output, "  No Desktop folder is named after a course (e.g. \"CS 201\").\n");
}

// The test plays the running copy. It must be listening before the program starts, at the place
// the program looks: "dioravel-notes" in the folder passed as XDG_RUNTIME_DIR. No schedule is
// stored in this home, and the note is still expected.
TEST_F(CourseModes, ARunningCopyIsAskedToShowTheCampusMap)
{
    dioravel::VirtualClock clock;
    dioravel::MainQueue queue(clock);
    fs::create_directories(home / "run");
    auto running = dioravel::NoteCentre::listen(queue, home / "run/dioravel-notes");
    ASSERT_TRUE(running.ok()) << running.error().message;
    std::vector<dioravel::Note> heard;
    (*running)->observe(std::string(dioravel::StudioHost::showWorldNote), [&](const dioravel::Note& note) { heard.push_back(note); });
    LoopbackServer server(std::vector<LoopbackServer::Script> {});
    ModeRun run = runMode(home, server.url(), "--organize");
    EXPECT_EQ(run.status, 0) << run.output;
    // runMode blocks until the program has ended, so the note is delivered only once the queue is
    // run here.
    ASSERT_TRUE(dioravel::test::runUntil(queue, [&] { return !heard.empty(); }));
    // Comparing the whole list also shows that exactly one note had arrived.
    EXPECT_EQ(heard, (std::vector<dioravel::Note> { { "ca.orvek.havrelle.showWorld", "kestrow-map" } }));
}
