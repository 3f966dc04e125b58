/*
 * Sends real loopback requests to the studio's page server and checks what each leaves behind in
 * the defaults, the count of scenes made, the key file, the log and the event stream. The fixture
 * has already launched the wallpaper and opened the studio before a test body starts, and its
 * request helpers run the main queue while they wait for a reply. Steps within a test build on one
 * another, so their order matters. The tests of the model alone need no server: they call it
 * directly and read its status.
 */
#include "core/HalfWorld/Foundation/WorldLibrary.h"
#include "core/HalfWorld/Planning/ReferenceImage.h"
#include "core/Studio/Library.h"
#include "platform/runloop/WorkerPool.h"
#include "core/App/StudioHost.h"
#include "tests/core/App/StudioFixture.h"
#include "platform/net/LocalServer.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/RawHttp.h"
#include "tests/support/RunUntil.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

using namespace dioravel;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using StudioHostTest = dioravel::testing::StudioFixture;


// Long and distinctive, so that finding it in a reply or a log line can only mean the key got out.
constexpr const char* studioSecret = "sk-test-never-shown-0123456789";

TEST_F(StudioHostTest, OpeningPrintsTheAddressAndHandsItToTheDesktop)
{
    // The fixture's SetUp did the opening; this compares the address its open callback stored with
    // the host's own.
    EXPECT_EQ(opened, *host->address());
    EXPECT_NE(std::ranges::find(log.lines, "Studio: " + *host->address()), log.lines.end());
}

TEST_F(StudioHostTest, ChoosingAWorldStoresItAndReloadsEveryWindowOnce)
{
    // Taken after SetUp has made its own scenes. The fixture has two screens, so one reload of
    // every window adds exactly 2 and a second reload would show as 4.
    int before = scenesMade;
    EXPECT_EQ(post("select-world", { { "id", "arctic" } }).status, 200);
    EXPECT_EQ(defaults.string(WallpaperWorld::worldKey), "arctic");
    EXPECT_EQ(scenesMade, before + 2);
    json shown = state();
    EXPECT_EQ(shown["world"], "arctic");
    EXPECT_EQ(shown["showingNames"], "Arctic \u00b7 Placeholder");

    // The world already shown, an unknown one and a form post change nothing.
    EXPECT_EQ(post("select-world", { { "id", "arctic" } }).status, 200);
    EXPECT_EQ(post("select-world", { { "id", "nowhere" } }).status, 404);
    // The world exists and the body is still JSON, so the content type alone is what gets this
    // refused.
    EXPECT_EQ(post("select-world", { { "id", "village" } }, "application/x-www-form-urlencoded").status, 415);
    EXPECT_EQ(defaults.string(WallpaperWorld::worldKey), "arctic");
    EXPECT_EQ(scenesMade, before + 2);
}

TEST_F(StudioHostTest, EveryWorldIsOnOfferWhicheverShows)
{
    // The village serves as a complete spec to start from; a new id, name and layout turn it into
    // a made world.
    WorldSpec made = WorldSpec::village();
    made.id = "glass-bay";
    made.name = "Glass bay";
    made.layout = WorldSpec::Layout::generated;
    ASSERT_TRUE(WorldLibrary::save(made).ok());
    for (const char* shown : { "lake", "glass-bay", "village" }) {
        ASSERT_EQ(post("select-world", { { "id", shown } }).status, 200) << shown;
        std::vector<std::string> ids;
        // Kept in a variable because a loop over state()["worlds"] would walk a reference into a
        // temporary already destroyed.
        json shownState = state();
        for (const json& world : shownState["worlds"])
            ids.push_back(world["id"]);
        EXPECT_EQ(ids, (std::vector<std::string> { "village", "arctic", "glass-bay", "lake" })) << shown;
    }
    // The campus map is offered while its folder and picture are there.
    fs::path campusFolder = folder / "campus";
    fs::create_directories(campusFolder);
    std::ofstream(campusFolder / "manifest.json") << "{}";
    // An empty picture is enough here: the offer depends on the file being there, not on its being
    // a readable image.
    std::ofstream(campusFolder / "world.png") << "";
    // Replaces the fixture's path to a folder that does not exist. The host is already running, so
    // the list must follow the variable as it stands when the state is asked for.
    test::ScopedEnv campusThere("HAVRELLE_KESTROW_WORLD", campusFolder.string());
    std::vector<std::string> ids;
    json withCampus = state();
    for (const json& world : withCampus["worlds"])
        ids.push_back(world["id"]);
    EXPECT_EQ(ids, (std::vector<std::string> { "village", "arctic", "glass-bay", "kestrow-map", "lake" }));
    // The library is reached through static calls, not through the fixture, so the test takes its
    // world out again itself.
    WorldLibrary::remove("glass-bay");
}

TEST_F(StudioHostTest, DeletingAMadeWorldThatShowsGoesBackToTheVillage)
{
    WorldSpec made = WorldSpec::village();
    made.id = "ash-dunes";
    made.name = "Ash dunes";
    made.layout = WorldSpec::Layout::generated;
    ASSERT_TRUE(WorldLibrary::save(made).ok());
    // The world has to be the one showing, or deleting it would not need to change the stored
    // choice.
    ASSERT_EQ(post("select-world", { { "id", "ash-dunes" } }).status, 200);
    EXPECT_EQ(post("delete-world", { { "id", "arctic" } }).status, 400) << "a built-in world stays";
    EXPECT_EQ(post("delete-world", { { "id", "ash-dunes" } }).status, 200);
    EXPECT_FALSE(fs::exists(WorldLibrary::folder() / "ash-dunes.json"));
    EXPECT_EQ(defaults.string(WallpaperWorld::worldKey), "village");
    json shown = state();
    EXPECT_EQ(shown["world"], "village");
    for (const json& world : shown["worlds"])
        EXPECT_NE(world["id"], "ash-dunes");
}

TEST_F(StudioHostTest, KeysAreSavedOwnerOnlyAndTheirValuesNeverLeave)
{
    test::RawReply saved = post("save-key", { { "name", "ANTHROPIC_API_KEY" }, { "value", studioSecret } });
    EXPECT_EQ(saved.status, 200);
    // The mask drops the set-id and sticky bits, leaving the nine access bits to equal 0600.
    EXPECT_EQ(fs::status(keys.file()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(keys.value("ANTHROPIC_API_KEY"), studioSecret);
    settle();
    json shown = state();
    EXPECT_EQ(shown["keys"][0]["origin"], "file");

    EXPECT_EQ(post("save-key", { { "name", "HOME" }, { "value", "x" } }).status, 400) << "only the studio's keys";
    // Written as it stands, the line break would start a second line, EVIL=1, in a file of
    // NAME=value lines.
    test::RawReply injected = post("save-key", { { "name", "GEMINI_API_KEY" }, { "value", "a\nEVIL=1" } });
    EXPECT_EQ(json::parse(injected.body)["failure"], "Couldn't save GEMINI_API_KEY: the key holds a line break");

    test::RawReply removed = post("remove-key", { { "name", "ANTHROPIC_API_KEY" } });
    EXPECT_EQ(removed.status, 200);
    EXPECT_EQ(keys.value("ANTHROPIC_API_KEY"), std::nullopt);
    EXPECT_EQ(state()["keys"][0]["origin"], "missing");

    // The state searched here was captured while the key was stored, which is when it could have
    // carried the value.
    for (const std::string& text : { saved.head + saved.body, shown.dump(), injected.body, removed.body })
        EXPECT_EQ(text.find(studioSecret), std::string::npos);
    for (const std::string& line : log.lines)
        EXPECT_EQ(line.find(studioSecret), std::string::npos) << line;
}

TEST_F(StudioHostTest, AKeyFileThatIsNotTextIsLeftAlone)
{
    fs::create_directories(keys.file().parent_path());
    // A lone 0xE9 opens a three-byte UTF-8 sequence, but a line break follows it, so the file is
    // not valid UTF-8. The reply must be a failure and the bytes must stay the same, or the other
    // entry would be damaged.
    std::ofstream(keys.file(), std::ios::binary) << "OTHER=caf\xe9\n";
    test::RawReply reply = post("save-key", { { "name", "ANTHROPIC_API_KEY" }, { "value", studioSecret } });
    EXPECT_EQ(json::parse(reply.body)["failure"], "Couldn't save ANTHROPIC_API_KEY: the key file is not UTF-8 text");
    std::ifstream in(keys.file(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "OTHER=caf\xe9\n");
}

TEST_F(StudioHostTest, TheStreamSendsANewVersionForEachChange)
{
    test::RawConnection stream(port);
    stream.send("GET " + base + "events HTTP/1.1\r\nHost: " + hostLine + "\r\n\r\n");
    std::string first = stream.readUntil("event: state");
    ASSERT_NE(first.find("\"world\":\"village\""), std::string::npos);
    std::uint64_t version = host->version();
    ASSERT_EQ(post("select-world", { { "id", "arctic" } }).status, 200);
    ASSERT_EQ(post("pause", json::object()).status, 200);
    settle();
    EXPECT_GT(host->version(), version);
    std::string text = stream.readUntil("id: " + std::to_string(host->version()));
    auto ends = [](const std::string& received) {
        int n = 0;
        for (std::size_t at = received.find("\n\n"); at != std::string::npos; at = received.find("\n\n", at + 1))
            ++n;
        return n;
    };
    // The id can arrive before the rest of its event. Reading goes on, one more blank line at a
    // time, until a blank line follows the last id; otherwise the JSON below could be cut short.
    while (text.find("\n\n", text.rfind("id: ")) == std::string::npos)
        text = stream.readUntil("\n\n", ends(text) + 1);
    // The prefix "data: " is 6 characters, so the JSON runs from position 6 up to the line's end.
    std::string last = text.substr(text.rfind("data: "));
    json latest = json::parse(last.substr(6, last.find('\n') - 6));
    EXPECT_EQ(latest["version"], host->version());
    EXPECT_EQ(latest["world"], "arctic");
    EXPECT_EQ(latest["paused"], true);
    EXPECT_TRUE(WallpaperWindow::userPaused);
    EXPECT_TRUE(test::runUntil(queue, [&] { return host->setup().running(); })) << "an open page runs the setup checks";
}

TEST(StudioModel, PhotosThatDoNotReadBuildNothing)
{
    test::TempFolder folder;
    Defaults defaults { folder / "defaults.json" };
    VirtualClock clock;
    MainQueue queue { clock };
    WorkerPool inline_(queue, 0);
    Library library(queue, inline_, folder / "root");
    StudioModel model(defaults, library, std::nullopt, std::nullopt);
    std::ofstream(folder / "not-a-photo.png") << "text";
    std::vector<std::string> built;
    // Only records the prompt and never reports a finished world, so a build once started stays in
    // progress for the checks below.
    model.builder = [&](StudioModel&, const std::string& prompt, std::vector<ReferenceImage>) { built.push_back(prompt); };

    // One file exists but holds no image, the other does not exist. With no prompt set, these two
    // alone make a build possible, and they fail only once it is asked for.
    model.addWorldImages({ folder / "not-a-photo.png", folder / "missing.jpg" });
    ASSERT_TRUE(model.canMakeWorld());
    model.makeWorld();
    EXPECT_EQ(model.worldStatus(), "Couldn't read the photos.");
    EXPECT_FALSE(model.makingWorld());
    EXPECT_TRUE(built.empty());

    // The spaces and line break around the prompt must be gone by the time the builder and the
    // status get it.
    model.setWorldPrompt("  a salt marsh \n");
    model.makeWorld();
    EXPECT_EQ(built, std::vector<std::string> { "a salt marsh" }) << "a prompt goes on without the photos";
    EXPECT_EQ(model.worldStatus(), "Imagining \"a salt marsh\"...");
    EXPECT_FALSE(model.canMakeWorld()) << "one build at a time";

    // A fresh model, since the first is still busy; without a builder it must say so and not stay
    // in the making state.
    StudioModel bare(defaults, library, std::nullopt, std::nullopt);
    bare.setWorldPrompt("a reef");
    bare.makeWorld();
    EXPECT_EQ(bare.worldStatus(), "Making a world is not available yet: this build has no world build.");
    EXPECT_FALSE(bare.makingWorld());
}

TEST(StudioModel, OfflineMeansNoKeyEvenWhenOneIsSet)
{
    test::ScopedEnv key("ANTHROPIC_API_KEY", studioSecret);
    {
        // The key stays set throughout, so only this variable can account for the missing result.
        test::ScopedEnv offline("HAVRELLE_OFFLINE", "1");
        EXPECT_EQ(StudioModel::hostedKey(), std::nullopt);
    }
    // Clears the variable, so a value inherited from the shell running the tests cannot decide the
    // outcome.
    test::ScopedEnv online("HAVRELLE_OFFLINE", std::nullopt);
    EXPECT_EQ(StudioModel::hostedKey(), studioSecret);
}

}

