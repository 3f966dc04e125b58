/*
 * Drives the studio as its page does: most tests post an action to the page server over loopback,
 * then compare the JSON state, the stored defaults, the files on disk and the log lines with what
 * that action should leave. The fixture's queue runs on a virtual clock, so delays pass when a
 * test advances it, while real-time deadlines keep a stuck build from hanging the run. Builds work
 * offline or against a loopback service, and helpers here step the queue, the worker and the clock
 * until a build has ended. The world library, the preview store and the planner and prop services
 * are reached through static calls instead of the fixture, so what a test leaves in them has to be
 * taken out again.
 */
#include "core/App/Studio/StudioHost.h"
#include "core/App/Scenes/LakeScenes.h"
#include "core/App/Settings/Keys.h"
#include "core/App/Studio/StudioApi.h"
#include "core/HalfWorld/CustomProps/Render.h"
#include "core/HalfWorld/Foundation/WorldLibrary.h"
#include "core/HalfWorld/Planning/ReferenceImage.h"
#include "core/HalfWorld/Scene/ThemePreviews.h"
#include "core/HalfWorld/WorldBuild/WorldBuildJob.h"
#include "core/HalfWorld/Worlds/HalfWorlds.h"
#include "core/Lake/LakeArt.h"
#include "core/Studio/Library.h"
#include "core/Studio/PhotoUpload.h"
#include "platform/image/Image.h"
#include "platform/net/Base64.h"
#include "platform/net/HttpStream.h"
#include "platform/net/LocalServer.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"
#include "tests/core/App/Studio/StudioFixture.h"
#include "tests/core/App/Studio/WorkerGate.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RawHttp.h"
#include "tests/support/RunUntil.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <regex>
#include <set>

using namespace dioravel;
namespace fs = std::filesystem;
using nlohmann::json;
using test::LoopbackServer;

namespace {

using StudioHostTest = dioravel::testing::StudioFixture;

// Replies and log lines are searched for this text, so it has to be too odd to turn up there by
// chance. It also has to pass the rules for a key, printable ASCII without spaces, or saving it
// would be refused and the search would prove nothing.
constexpr const char* studioSecret = "sk-test-never-shown-0123456789";

// SetUp has already opened the studio, so the body looks at what that left behind: the address the
// fixture's open callback stored, and the line in the captured log.
TEST_F(StudioHostTest, OpeningPrintsTheAddressAndHandsItToTheDesktop)
{
    EXPECT_EQ(opened, *host->address());
    EXPECT_NE(std::ranges::find(log.lines, "Studio: " + *host->address()), log.lines.end());
}

TEST_F(StudioHostTest, ChoosingAWorldStoresItAndReloadsEveryWindowOnce)
{
    // Starting up has already made scenes, so the checks count from here and not from zero.
    int before = scenesMade;
    EXPECT_EQ(post("select-world", { { "id", "arctic" } }).status, 200);
    EXPECT_EQ(defaults.string(WallpaperWorld::worldKey), "arctic");
    // The fixture's display has two screens, and a reload makes one scene for each: one reload
    // adds 2, while a needless second one would add 4.
    EXPECT_EQ(scenesMade, before + 2);
    json shown = state();
    EXPECT_EQ(shown["world"], "arctic");
    EXPECT_EQ(shown["showingNames"], "Arctic \u00b7 Placeholder");

    // The world already shown, an unknown one and a form post change nothing.
    EXPECT_EQ(post("select-world", { { "id", "arctic" } }).status, 200);
    EXPECT_EQ(post("select-world", { { "id", "nowhere" } }).status, 404);
    // The id is a known world that is not showing, so the content type alone accounts for the
    // refusal.
    EXPECT_EQ(post("select-world", { { "id", "village" } }, "application/x-www-form-urlencoded").status, 415);
    EXPECT_EQ(defaults.string(WallpaperWorld::worldKey), "arctic");
    EXPECT_EQ(scenesMade, before + 2);
}

TEST_F(StudioHostTest, EveryWorldIsOnOfferWhicheverShows)
{
    // A copy of the village's spec with an id of its own and the generated layout serves as a made
    // world. It has to be in the library before it can be selected by id.
    WorldSpec made = WorldSpec::village();
    made.id = "glass-bay";
    made.name = "Glass bay";
    made.layout = WorldSpec::Layout::generated;
    ASSERT_TRUE(WorldLibrary::save(made).ok());
    for (const char* shown : { "lake", "glass-bay", "village" }) {
        ASSERT_EQ(post("select-world", { { "id", shown } }).status, 200) << shown;
        std::vector<std::string> ids;
        // The state is held in a variable because indexing gives a reference into it. Before
        // C++23, looping straight over state()["worlds"] would walk an object already destroyed.
        json shownState = state();
        for (const json& world : shownState["worlds"])
            ids.push_back(world["id"]);
        // The same four ids in the same order are expected on each pass, so the list neither drops
        // the world that shows nor moves it to the front. The made world stands between the
        // built-in half worlds and the lake.
        EXPECT_EQ(ids, (std::vector<std::string> { "village", "arctic", "glass-bay", "lake" })) << shown;
    }
    // The campus map is offered while its folder and picture are there.
    fs::path campusFolder = folder / "campus";
    fs::create_directories(campusFolder);
    // An empty object and an empty picture are enough: the offer depends on the two files being
    // there, not on what they hold.
    std::ofstream(campusFolder / "manifest.json") << "{}";
    std::ofstream(campusFolder / "world.png") << "";
    // The fixture's own setting names a folder that does not exist, which is why the map was
    // missing from the lists above.
    test::ScopedEnv campusThere("HAVRELLE_KESTROW_WORLD", campusFolder.string());
    std::vector<std::string> ids;
    json withCampus = state();
    for (const json& world : withCampus["worlds"])
        ids.push_back(world["id"]);
    EXPECT_EQ(ids, (std::vector<std::string> { "village", "arctic", "glass-bay", "kestrow-map", "lake" }));
    WorldLibrary::remove("glass-bay");
}

// No fixture is needed, as the text depends on the world alone. The campus comes in two forms, the
// map and a half world built from its spec, and each needs words of its own; the plain worlds get
// an empty text.
TEST(StudioApi, TheCampusWorldsSayWhatTheyAre)
{
    const std::string_view map = StudioApi::about(WallpaperWorld::kestrowMap());
    const std::string_view campus = StudioApi::about(WallpaperWorld::half(Theme { WorldSpec::kestrow() }));
    EXPECT_FALSE(map.empty());
    EXPECT_FALSE(campus.empty());
    EXPECT_NE(map, campus) << "the two campus worlds are told apart";
    for (const WallpaperWorld& plain : { WallpaperWorld::half(Theme::village()), WallpaperWorld::lake() })
        EXPECT_EQ(StudioApi::about(plain), "") << plain.id();
}

TEST_F(StudioHostTest, TheLakePillShowsTheLakePlate)
{
    // The request goes through whileRunning so that this thread runs the main queue until the
    // reply is in.
    test::RawReply reply = test::whileRunning(queue, [&] { return test::rawRequest(port, "GET", base + "preview/lake.png", hostLine); });
    ASSERT_EQ(reply.status, 200);
    // The body is a string of char, and the cast lets the decoder see the same bytes as unsigned
    // ones without a copy.
    auto picture = ImageIO::decode(std::span(reinterpret_cast<const std::uint8_t*>(reply.body.data()), reply.body.size()));
    ASSERT_TRUE(picture.ok());
    const Image& expected = LakeScenes::art().preview();
    EXPECT_EQ(picture->width, LakeArt::previewWidth);
    EXPECT_EQ(picture->height, LakeArt::previewHeight);
    // PNG is lossless, so the decoded pixels have to match the art byte for byte. Two blank
    // pictures would match as well, which the next check rules out.
    EXPECT_EQ(picture->pixels, expected.pixels);
    // The repository's plate is found: the picture is not the blank one.
    EXPECT_TRUE(std::ranges::any_of(expected.pixels, [](std::uint8_t byte) { return byte != 0; }));
    EXPECT_EQ(test::whileRunning(queue, [&] { return test::rawRequest(port, "GET", base + "preview/nowhere.png", hostLine); }).status, 404);
}

TEST_F(StudioHostTest, DeletingAMadeWorldThatShowsGoesBackToTheVillage)
{
    WorldSpec made = WorldSpec::village();
    made.id = "ash-dunes";
    made.name = "Ash dunes";
    made.layout = WorldSpec::Layout::generated;
    ASSERT_TRUE(WorldLibrary::save(made).ok());
    ASSERT_EQ(post("select-world", { { "id", "ash-dunes" } }).status, 200);
    // Its card's picture is drawn and stored with the made worlds.
    EXPECT_EQ(test::whileRunning(queue, [&] { return test::rawRequest(port, "GET", base + "preview/ash-dunes.png", hostLine); }).status, 200);
    // The path is taken while the world still exists, so that the check after the deletion looks
    // at the very file that was there before.
    const fs::path picture = *HalfWorlds::previews().file("ash-dunes");
    EXPECT_TRUE(fs::exists(picture));
    EXPECT_EQ(post("delete-world", { { "id", "arctic" } }).status, 400) << "a built-in world stays";
    EXPECT_EQ(post("delete-world", { { "id", "ash-dunes" } }).status, 200);
    EXPECT_FALSE(fs::exists(WorldLibrary::folder() / "ash-dunes.json"));
    EXPECT_FALSE(fs::exists(picture)) << "the picture goes with its world";
    // The deleted world was the one showing, so the stored choice has to move too; otherwise the
    // defaults would name a world that can no longer be found.
    EXPECT_EQ(defaults.string(WallpaperWorld::worldKey), "village");
    json shown = state();
    EXPECT_EQ(shown["world"], "village");
    for (const json& world : shown["worlds"])
        EXPECT_NE(world["id"], "ash-dunes");
}

// A made world's card shows it in its own light: a night world's card is much darker than its
// drawn daylight picture; the village's is the picture as drawn.
TEST_F(StudioHostTest, AMadeWorldsCardShowsItInItsOwnLight)
{
    // Adds up red, green and blue and skips the fourth byte of each pixel, then divides by the
    // number of bytes. A picture of pixels 100, 100, 100, 255 gives 300 / 4 = 75. The scale does
    // not matter, since two pictures are compared by ratio. A picture without pixels gives 0 / 0,
    // which fails both comparisons.
    auto brightness = [](const Image& picture) {
        double sum = 0;
        for (std::size_t i = 0; i + 3 < picture.pixels.size(); i += 4)
            sum += picture.pixels[i] + picture.pixels[i + 1] + picture.pixels[i + 2];
        return sum / double(picture.pixels.size());
    };
    // Id, name, prompt and layout are the fields that differ from the village, so the darker card
    // has to follow from those; no separate setting says that it is night.
    WorldSpec night = WorldSpec::village();
    night.id = "moon-market";
    night.name = "Moon market";
    night.prompt = "a night market";
    night.layout = WorldSpec::Layout::generated;
    ASSERT_TRUE(WorldLibrary::save(night).ok());
    // The two bounds are fractions of the drawn picture's brightness. With a drawn brightness of
    // 100 the night market's card may reach 60 at most, while the village's 1 and 1 leave no room
    // and demand exactly 100.
    struct Case {
        const char* id;
        Theme theme;
        double mostOfDrawn;
        double leastOfDrawn;
    };
    const Case cases[] = {
        { "moon-market", Theme { night }, 0.6, 0 },
        { "village", Theme::village(), 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        test::RawReply reply = test::whileRunning(queue, [&] { return test::rawRequest(port, "GET", base + "preview/" + c.id + ".png", hostLine); });
        ASSERT_EQ(reply.status, 200);
        auto card = ImageIO::decode(std::span(reinterpret_cast<const std::uint8_t*>(reply.body.data()), reply.body.size()));
        ASSERT_TRUE(card.ok());
        const double drawn = brightness(*HalfWorlds::previews().preview(c.theme));
        EXPECT_LE(brightness(*card), c.mostOfDrawn * drawn);
        EXPECT_GE(brightness(*card), c.leastOfDrawn * drawn);
    }
    WorldLibrary::remove("moon-market");
    // Asking for the card stored a picture for this world. The removal above goes straight to the
    // library and not through the studio's delete action, so the picture is dropped here by name.
    HalfWorlds::previews().forget("moon-market");
}

// A description is bounded in characters, not bytes, whether it comes with the keystrokes or with
// the make; a longer one is refused with the reason and builds nothing.
TEST_F(StudioHostTest, ADescriptionLongerThanTheBoundIsRefused)
{
    // Each of these characters takes two bytes in UTF-8, so a text of 500 characters is 1000 bytes
    // long. A bound counted in bytes would refuse it.
    std::string accented;
    for (std::size_t i = 0; i < StudioModel::maxPromptCharacters; ++i)
        accented += "\u00e9";
    struct Case {
        const char* name;
        const char* action;
        std::string text;
        int status;
    };
    const Case cases[] = {
        { "at the bound", "prompt", std::string(StudioModel::maxPromptCharacters, 'a'), 200 },
        { "two bytes a character", "prompt", accented, 200 },
        { "one past it", "prompt", std::string(StudioModel::maxPromptCharacters + 1, 'a'), 400 },
        { "a pasted page, made", "make-world", std::string(180 * 1024, 'a'), 400 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same short description, so a refused text can be seen to leave
        // the earlier one in place.
        ASSERT_EQ(post("prompt", { { "text", "a small cove" } }).status, 200);
        test::RawReply reply = post(c.action, { { "text", c.text } });
        EXPECT_EQ(reply.status, c.status);
        json shown = state();
        EXPECT_EQ(shown["makingWorld"], false);
        if (c.status == 200) {
            EXPECT_EQ(shown["worldPrompt"], c.text);
        } else {
            EXPECT_EQ(json::parse(reply.body)["error"], "A description holds at most 500 characters");
            EXPECT_EQ(shown["worldPrompt"], "a small cove");
        }
    }
}

TEST_F(StudioHostTest, KeysAreSavedOwnerOnlyAndTheirValuesNeverLeave)
{
    test::RawReply saved = post("save-key", { { "name", "ANTHROPIC_API_KEY" }, { "value", studioSecret } });
    EXPECT_EQ(saved.status, 200);
    // The mask keeps the nine permission bits, and the file has to come out as exactly 0600: read
    // and write for the owner, nothing for the group or others.
    EXPECT_EQ(fs::status(keys.file()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(keys.value("ANTHROPIC_API_KEY"), studioSecret);
    settle();
    json shown = state();
    EXPECT_EQ(shown["keys"][0]["origin"], "file");

    EXPECT_EQ(post("save-key", { { "name", "HOME" }, { "value", "x" } }).status, 400) << "only the studio's keys";
    // Written as it stands, this value would end its own line in the key file and add a second
    // setting, EVIL=1, below it.
    test::RawReply injected = post("save-key", { { "name", "GEMINI_API_KEY" }, { "value", "a\nEVIL=1" } });
    EXPECT_EQ(json::parse(injected.body)["failure"], "Couldn't save GEMINI_API_KEY: the key holds a line break");

    test::RawReply removed = post("remove-key", { { "name", "ANTHROPIC_API_KEY" } });
    EXPECT_EQ(removed.status, 200);
    EXPECT_EQ(keys.value("ANTHROPIC_API_KEY"), std::nullopt);
    EXPECT_EQ(state()["keys"][0]["origin"], "missing");

    // The state searched here was taken while the key was still stored, which is when it could
    // show up. The save reply is searched with its headers as well as its body.
    for (const std::string& text : { saved.head + saved.body, shown.dump(), injected.body, removed.body })
        EXPECT_EQ(text.find(studioSecret), std::string::npos);
    for (const std::string& line : log.lines)
        EXPECT_EQ(line.find(studioSecret), std::string::npos) << line;
}

// Builds whose planner asks the service at `url`, on the test's queue; the program's service
// afterwards, once every exchange has ended.
class ServiceBuilds {
public:
    ServiceBuilds(MainQueue& queue, WorkerPool& workers, const std::string& url)
        : m_queue(queue)
    {
        LayoutPlanner::setService(url, &queue);
        CustomProps::setService(url, &queue, &workers);
    }
    ~ServiceBuilds()
    {
        // The order matters: exchanges have to end first, then what they posted is run, and only
        // then are the services switched. Switching earlier would let a late reply from this
        // service arrive in a later build. The clock moves on meanwhile, so an exchange that waits
        // for a deadline ends too.
        EXPECT_TRUE(test::runAdvancing(m_queue, 0.5, [] { return HttpStream::activeTransfers() == 0; }));
        m_queue.drain();
        LayoutPlanner::setService({}, nullptr);
        CustomProps::setService({}, nullptr, nullptr);
    }
    ServiceBuilds(const ServiceBuilds&) = delete;
    ServiceBuilds& operator=(const ServiceBuilds&) = delete;

private:
    // Held by reference, so the queue has to outlive this object. In the tests below it belongs to
    // the fixture, which outlives the test body's locals.
    MainQueue& m_queue;
};

// The value of a request's header, its name in any case.
std::string headerOf(const std::string& request, std::string name)
{
    // Lower-casing keeps the length, so a position found in this copy is valid in the original,
    // from which the value is cut with its case intact. The name itself has to be passed in lower
    // case.
    std::string lower = request;
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // The line break in front ties the match to the start of a header line, so the same letters
    // inside a value or a longer name are passed over.
    std::size_t at = lower.find("\r\n" + name + ":");
    if (at == std::string::npos)
        return {};
    // Three more than the name: two for the line break and one for the colon. For "x-api-key" that
    // is 9 + 3 = 12.
    at += name.size() + 3;
    std::size_t end = request.find("\r\n", at);
    std::string value = request.substr(at, end - at);
    return value.substr(value.find_first_not_of(' '));
}

// Runs a build to its end: the state after it ended. The virtual clock moves on by a twentieth
// of a second once the exchanges under way have ended, so that a reply on its way never meets a
// deadline; a service that stays silent for 200 ms lets it move on by half a second.
json finishBuild(MainQueue& queue, WorkerPool& workers, StudioHost& host)
{
    // This bound is in real time. A build that never ends makes the function return after a minute
    // with makingWorld still true, which is why callers check that field before they use the rest.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (StudioApi::state(host)["makingWorld"].get<bool>() && std::chrono::steady_clock::now() < deadline) {
        auto quiet = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (HttpStream::activeTransfers() > 0 && std::chrono::steady_clock::now() < quiet)
            queue.runOnce(0.01);
        // A finished job may post to the queue, and what runs there may hand the worker another
        // job. The loop ends once a pass finds nothing on the queue, so the clock does not move
        // past work that is already due.
        do
            workers.waitIdle();
        while (queue.drain() > 0);
        // With a silent service each pass waits 200 ms of real time and moves the clock on by 0.5
        // s, so a 4.5 s deadline is reached after nine passes, about two real seconds. With no
        // exchange open the small step lets the build's own timers come due nearly one by one.
        queue.advance(HttpStream::activeTransfers() > 0 ? 0.5 : 0.05);
    }
    return StudioApi::state(host);
}

TEST_F(StudioHostTest, AKeyThatIsNotAPrintableLineIsRefused)
{
    // A good key is stored first, so each refusal below can be seen to leave the file's value
    // alone.
    ASSERT_EQ(post("save-key", { { "name", "GEMINI_API_KEY" }, { "value", "gm-kept" } }).status, 200);
    // The second value is built with its length, 8, because it holds a zero byte after "sk-" and
    // would otherwise end there. The last one breaks two rules at once, with a space and a
    // character outside ASCII, and one message covers both.
    struct Case {
        std::string value;
        const char* failure;
    } cases[] = {
        { "a\nEVIL=1", "the key holds a line break" },
        { std::string("sk-\0tail", 8), "the key holds a control character" },
        { std::string(9000, 'k'), "the key is longer than 512 characters" },
        { "sk caf\xc3\xa9", "a key is printable ASCII without spaces" },
    };
    for (const Case& c : cases) {
        test::RawReply reply = post("save-key", { { "name", "GEMINI_API_KEY" }, { "value", c.value } });
        EXPECT_EQ(json::parse(reply.body)["failure"], std::string("Couldn't save GEMINI_API_KEY: ") + c.failure) << c.value.size();
        EXPECT_EQ(keys.value("GEMINI_API_KEY"), "gm-kept") << "the file is left as it was";
    }
    // The posted text is 514 characters long and ends in a line break. It is accepted because the
    // ends are trimmed before the length and the characters are checked, which leaves exactly 512.
    EXPECT_EQ(post("save-key", { { "name", "GEMINI_API_KEY" }, { "value", " " + std::string(512, 'k') + "\n" } }).status, 200);
    EXPECT_EQ(keys.value("GEMINI_API_KEY"), std::string(512, 'k')) << "the longest key, its ends trimmed";
}

// The hosted model's key is looked for in five places, in order: the one the setup check names
// and the card shows is the one each request carries.
TEST_F(StudioHostTest, TheKeyFoundIsTheOneCheckedShownAndSent)
{
    test::ScopedEnv online("HAVRELLE_OFFLINE", std::nullopt);
    test::ScopedEnv environment("ANTHROPIC_API_KEY", std::nullopt);
    // The service refuses each request, so the worlds are made on the machine, but it still
    // records what it was sent. The recorded headers are what this test needs.
    LoopbackServer service([](const std::string&) {
        return LoopbackServer::Script { LoopbackServer::Step::send(LoopbackServer::head(529, "application/json")
            + R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})") };
    });
    // Declared after the service, so it is destroyed first: its destructor waits for the open
    // exchanges while the server is still there.
    ServiceBuilds builds(queue, workers, service.url());
    const fs::path settingsEnv = settingsFolder() / ".env";
    const fs::path keyFile = settingsFolder() / "anthropic_key";
    // One of the places a key may be in: the key put there, the text the check and the card show
    // for it, the origin the card gives, and a function that fills or empties the place.
    struct Place {
        std::string key;
        std::string shown;
        const char* origin;
        std::function<void(bool)> set; // puts the key there, or takes it away
    };
    // The rows stand in the order of the search, so moving one changes what the test claims. The
    // last two also cover the forms a file may have: an export prefix with quotes, and blanks
    // around a bare key. The expected key is without either.
    std::vector<Place> places {
        { "sk-environment", "the environment (ANTHROPIC_API_KEY)", "environment",
            [&](bool on) { environment.set(on ? std::optional<std::string>("sk-environment") : std::nullopt); } },
        { "sk-root", Keys::shownPath(keys.file()), "file", [&](bool on) { ASSERT_TRUE(keys.save("ANTHROPIC_API_KEY", on ? "sk-root" : "").ok()); } },
        { "sk-settings", Keys::shownPath(defaults.file()), "elsewhere",
            [&](bool on) { on ? defaults.setString("ANTHROPIC_API_KEY", "sk-settings") : defaults.remove("ANTHROPIC_API_KEY"); } },
        { "sk-settings-env", Keys::shownPath(settingsEnv), "elsewhere",
            [&](bool on) { on ? dioravel::testing::writeFile(settingsEnv, "OTHER=1\nexport ANTHROPIC_API_KEY='sk-settings-env'\n") : (void)fs::remove(settingsEnv); } },
        { "sk-key-file", Keys::shownPath(keyFile), "elsewhere",
            [&](bool on) { on ? dioravel::testing::writeFile(keyFile, "  sk-key-file\n") : (void)fs::remove(keyFile); } },
    };
    fs::create_directories(settingsFolder());
    // All five places are filled at once and then emptied from the front. In the third pass the
    // environment and the root file hold nothing, so the settings have to win over the two files
    // still behind them.
    for (const Place& place : places)
        place.set(true);
    for (const Place& place : places) {
        SCOPED_TRACE(place.shown);
        // A save starts a check of the setup.
        ASSERT_EQ(post("remove-key", { { "name", "PIXELLAB_API_KEY" } }).status, 200);
        // The check's result comes in later, and the results from the pass before may still be
        // there, so the wait is for one that names this place.
        EXPECT_TRUE(test::runUntil(queue, [&] {
            for (const SetupChecks::Check& check : host->setup().results())
                if (check.id == "key")
                    return check.ok && check.detail == "Found in " + place.shown;
            return false;
        }));
        json card = state()["keys"][0];
        EXPECT_EQ(card["origin"], place.origin);
        EXPECT_EQ(card["place"], place.shown);

        // The service keeps the requests of earlier passes, which carried other keys, so only
        // those from this position on are compared.
        const std::size_t before = service.requests().size();
        ASSERT_EQ(post("make-world", { { "text", "a quiet fishing village" } }).status, 200);
        json done = finishBuild(queue, workers, *host);
        ASSERT_EQ(done["makingWorld"], false);
        std::vector<std::string> requests = service.requests();
        // Without at least one new request the loop below would check nothing and pass.
        ASSERT_GT(requests.size(), before);
        for (std::size_t n = before; n < requests.size(); ++n)
            EXPECT_EQ(headerOf(requests[n], "x-api-key"), place.key);
        WorldLibrary::remove(done["world"].get<std::string>());
        // Drawn props may still be asked for after the build; they end before the next place.
        for (int round = 0; round < 3; ++round) {
            // Moving on by 30 s sets off work that was put off until later, and that may open new
            // exchanges. The round is therefore repeated, so that they still find this place's key
            // and not the next one's.
            EXPECT_TRUE(test::runAdvancing(queue, 0.5, [] { return HttpStream::activeTransfers() == 0; }));
            queue.advance(30);
            queue.drain();
        }
        // The next place is looked at once this one is empty.
        place.set(false);
    }
    json card = state()["keys"][0];
    EXPECT_EQ(card["origin"], "missing");
}

// A service that fails or keeps silent is named in the build's line and the log: the world was
// made on the machine instead of by the service.
TEST_F(StudioHostTest, AFailedServiceIsNamedInTheBuildLine)
{
    test::ScopedEnv online("HAVRELLE_OFFLINE", std::nullopt);
    test::ScopedEnv key("ANTHROPIC_API_KEY", studioSecret);
    using Step = LoopbackServer::Step;
    LoopbackServer overloaded([](const std::string&) {
        return LoopbackServer::Script { Step::send(LoopbackServer::head(529, "application/json") + R"({"type":"error"})") };
    });
    LoopbackServer silent([](const std::string&) { return LoopbackServer::Script { Step::stall() }; });
    // The server lives only inside this lambda. What is left is the address of a port where
    // nothing listens any more, so connecting to it fails.
    std::string closed = [] {
        LoopbackServer gone(std::vector<LoopbackServer::Script> {});
        return gone.url();
    }();
    struct Case {
        std::string url;
        std::string named;
    } cases[] = {
        { overloaded.url(), "The world service answered 529 Overloaded; made on the machine instead." },
        { closed, "The world service could not be reached (" },
        { silent.url(), "The world service sent no layout within 4.5 s; made on the machine instead." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Made anew for each case, so its destructor ends the exchanges with one service before
        // the next service is set.
        ServiceBuilds builds(queue, workers, c.url);
        ASSERT_EQ(post("make-world", { { "text", "a quiet fishing village" } }).status, 200);
        json done = finishBuild(queue, workers, *host);
        ASSERT_EQ(done["makingWorld"], false);
        const std::string line = done["worldStatus"];
        EXPECT_NE(line.find(" is on the desktop ("), std::string::npos) << line;
        EXPECT_NE(line.find(c.named), std::string::npos) << line;
        // The log has the same sentence without its second half and with a small first letter:
        // "The world service answered 529 Overloaded; made on..." is looked for as "the world
        // service answered 529 Overloaded". The text for the closed port has no semicolon, so find
        // gives npos and substr keeps it whole.
        std::string logged = c.named.substr(0, c.named.find(';'));
        logged[0] = 't';
        EXPECT_TRUE(std::ranges::any_of(log.lines, [&](const std::string& text) {
            return text.starts_with("studio: ") && text.find(logged) != std::string::npos;
        })) << logged;
        WorldLibrary::remove(done["world"].get<std::string>());
        // Cleared so that the next case cannot pass on a line logged by this one.
        log.lines.clear();
    }
    silent.release();
}

TEST_F(StudioHostTest, AKeyFileThatIsNotTextIsLeftAlone)
{
    fs::create_directories(keys.file().parent_path());
    // The byte E9 followed by a line break is not valid UTF-8. Binary mode, here and when reading
    // back, keeps the bytes as they are, and the stream is a temporary, so the file is closed
    // before the request goes out.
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
    // The wait is for the version the host has now and not for a fixed number of messages, so it
    // does not matter how many versions the two changes took.
    std::string text = stream.readUntil("id: " + std::to_string(host->version()));
    // Counts blank lines, since a blank line ends a message in an event stream.
    auto ends = [](const std::string& received) {
        int n = 0;
        for (std::size_t at = received.find("\n\n"); at != std::string::npos; at = received.find("\n\n", at + 1))
            ++n;
        return n;
    };
    // The newest id may have arrived before the rest of its message. As long as no blank line
    // follows it, one more message end than the text holds now is waited for; parsing sooner could
    // meet half a JSON text.
    while (text.find("\n\n", text.rfind("id: ")) == std::string::npos)
        text = stream.readUntil("\n\n", ends(text) + 1);
    std::string last = text.substr(text.rfind("data: "));
    // Skips the six characters of "data: " and stops at the end of that line, which leaves the
    // JSON alone.
    json latest = json::parse(last.substr(6, last.find('\n') - 6));
    EXPECT_EQ(latest["version"], host->version());
    EXPECT_EQ(latest["world"], "arctic");
    EXPECT_EQ(latest["paused"], true);
    EXPECT_TRUE(WallpaperWindow::userPaused);
    EXPECT_TRUE(test::runUntil(queue, [&] { return host->setup().running(); })) << "an open page runs the setup checks";
}

// What the page sees of a build, state by state, while previews are drawn on the fixture's
// worker thread and the virtual clock moves on by a twentieth of a second each real 10 ms.
struct BuildWatch {
    // A status is added when it differs from the one before it, so a line that comes back later is
    // listed again.
    std::vector<std::string> statuses; // each new status line while the build ran
    std::set<std::uint64_t> previews; // the picture counts seen while it ran
    std::vector<std::string> stages;
    json last; // the first state after the build ended
};

// Follows a build from state to state. After a minute of real time it gives up, and then the last
// state still has makingWorld true, which the caller has to check.
BuildWatch watchBuild(MainQueue& queue, StudioHost& host)
{
    BuildWatch watch;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        json shown = StudioApi::state(host);
        watch.last = shown;
        if (!shown["makingWorld"].get<bool>())
            break;
        if (watch.statuses.empty() || watch.statuses.back() != shown["worldStatus"])
            watch.statuses.push_back(shown["worldStatus"]);
        // There is no preview until the first picture is drawn, and a stage is noted only beside a
        // picture. The test can therefore match the running status lines against captions that
        // were really shown.
        if (!shown["worldPreview"].is_null()) {
            watch.previews.insert(shown["worldPreview"].get<std::uint64_t>());
            if (watch.stages.empty() || watch.stages.back() != shown["worldStage"])
                watch.stages.push_back(shown["worldStage"]);
        }
        // The clock moves only when nothing ran in the 10 ms before, so results already posted are
        // handled ahead of timers that would come due later.
        if (queue.runOnce(0.01) == 0)
            queue.advance(0.05);
    }
    return watch;
}

TEST_F(StudioHostTest, AWorldIsMadeFromASentenceAndItsPicturesArriveOnTheWay)
{
    dioravel::testing::OfflineBuilds offline(queue, workers);
    // The last keystroke's post is still on its way when the page asks for the world with its sentence.
    ASSERT_EQ(post("prompt", { { "text", "  a quiet harbour to" } }).status, 200);
    // In process, so that nothing of the build runs before the first look.
    ASSERT_EQ(StudioApi::answer(*host, { "POST", "api/make-world", json { { "text", "  a quiet harbour town \n" } }.dump() })().status, 200);
    // Read before the queue has run again, so this is the state the request itself left: the build
    // is marked as under way and its sentence is trimmed, though no step of it has been done.
    json started = StudioApi::state(*host);
    EXPECT_EQ(started["makingWorld"], true);
    EXPECT_EQ(started["canMakeWorld"], false) << "one build at a time";
    EXPECT_EQ(started["worldStatus"], "Imagining \"a quiet harbour town\"...");

    BuildWatch watch = watchBuild(queue, *host);
    EXPECT_GE(watch.previews.size(), 2u) << "several pictures on the way";
    ASSERT_FALSE(watch.stages.empty());
    // Matches a line such as "Some caption (3.4s)" and takes the caption from its first group.
    // Lines of another form, like the opening "Imagining" one, are skipped below.
    const std::regex running(R"((.+) \((\d+)\.(\d)s\))");
    int runningLines = 0;
    for (const std::string& line : watch.statuses) {
        std::smatch parts;
        if (!std::regex_match(line, parts, running))
            continue;
        ++runningLines;
        EXPECT_NE(std::ranges::find(watch.stages, parts[1].str()), watch.stages.end()) << "the caption of a picture shown: " << line;
    }
    EXPECT_GE(runningLines, 2);

    json done = watch.last;
    ASSERT_EQ(done["makingWorld"], false) << "the build ended within a minute";
    const std::string made = done["world"];
    std::string name;
    for (const json& world : done["worlds"]) {
        if (world["id"] == made) {
            name = world["name"];
            EXPECT_EQ(world["made"], true);
        }
    }
    ASSERT_FALSE(name.empty()) << "the new world is on offer and chosen";
    // The name goes into a pattern, so each character with a meaning in regular expressions gets a
    // backslash first: "St. Bay" becomes "St\. Bay". The rest demands that the world was planned
    // on the machine, by keywords or the skeleton, and that the line ends with the time taken.
    EXPECT_TRUE(std::regex_match(done["worldStatus"].get<std::string>(),
        std::regex(std::regex_replace(name, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + R"( is on the desktop \((keywords|skeleton)[^,]*, \d+\.\ds\)\.)")))
        << done["worldStatus"];
    EXPECT_EQ(defaults.string(WallpaperWorld::worldKey), made);
    EXPECT_EQ(done["worldPrompt"], "");
    // The sentence was used up by the build and there are no photos, so there is nothing to make
    // another world from.
    EXPECT_EQ(done["canMakeWorld"], false);

    // The last picture stays for four seconds, the line for good.
    EXPECT_FALSE(done["worldPreview"].is_null());
    // 3.9 s falls just short of the four and the 0.15 s further down makes 4.05, just past them.
    // The picture has to be there at the first look and gone at the second.
    queue.advance(3.9);
    EXPECT_FALSE(StudioApi::state(*host)["worldPreview"].is_null());
    test::RawReply picture = test::whileRunning(queue, [&] { return test::rawRequest(port, "GET", base + "build-preview.png", hostLine); });
    EXPECT_EQ(picture.status, 200);
    EXPECT_TRUE(picture.body.starts_with("\x89PNG"));
    queue.advance(0.15);
    json later = StudioApi::state(*host);
    EXPECT_TRUE(later["worldPreview"].is_null());
    EXPECT_EQ(later["worldStatus"], done["worldStatus"]);
    EXPECT_EQ(test::whileRunning(queue, [&] { return test::rawRequest(port, "GET", base + "build-preview.png", hostLine); }).status, 404);
    WorldLibrary::remove(made);
}

// Moves the virtual clock on by `seconds` in twentieths of a second, each step taken only once
// the worker's jobs and what they posted have run: what a build has done by a given time then
// hangs on its timers alone, however busy the machine is.
void steadily(MainQueue& queue, WorkerPool& workers, double seconds)
{
    constexpr double step = 0.05;
    auto settle = [&] {
        do
            workers.waitIdle();
        while (queue.drain() > 0);
    };
    // The number of steps is rounded because the division is not exact: 0.15 / 0.05 may come out
    // just under 3, and cutting it off would lose a step. For zero or negative seconds no step is
    // taken and only the waiting work is run.
    for (long n = std::lround(seconds / step); n > 0; --n) {
        settle();
        queue.advance(step);
    }
    // The last step may have set off timers, so their work is finished too before the caller
    // looks.
    settle();
}

TEST_F(StudioHostTest, ASecondBuildWithinFourSecondsKeepsItsOwnPicture)
{
    dioravel::testing::OfflineBuilds offline(queue, workers);
    StudioModel& model = host->model();
    // A set, because the same two sentences are built in both rounds and an id that came twice
    // needs removing once.
    std::set<std::string> made;
    auto start = [&](const char* sentence) {
        model.setWorldPrompt(sentence);
        model.makeWorld();
    };
    // Returns when the build ended, within a twentieth of a second.
    auto buildToTheEnd = [&] {
        // 1200 steps of 0.05 s bound the wait at 60 s on the virtual clock; the callers check that
        // the build did end.
        for (int steps = 0; model.makingWorld() && steps < 1200; ++steps)
            steadily(queue, workers, 0.05);
        made.insert(StudioApi::state(*host)["world"].get<std::string>());
        return queue.now();
    };
    // The earlier build's picture comes due to go while the new build is held after its first
    // picture, or once the new build has ended.
    for (bool held : { true, false }) {
        const char* name = held ? "still building" : "already built";
        start("a windy cliff");
        const double earlierEnd = buildToTheEnd();
        ASSERT_FALSE(model.makingWorld()) << name;
        steadily(queue, workers, 1.0);
        const std::uint64_t earlierPictures = model.previewCount();
        start("a frozen pond");
        EXPECT_FALSE(model.worldPreview()) << name << ": a new build starts without the last one's picture";
        EXPECT_EQ(model.worldStage(), "") << name << ": nor its caption";
        // The earlier picture is due to go four seconds after its build ended. The new build
        // starts one second after that end, so the clearing falls about three seconds into the new
        // build's time.
        const double due = earlierEnd + StudioModel::previewLinger;
        std::optional<dioravel::testing::WorkerGate> gate;
        double end = 0;
        if (held) {
            gate.emplace(workers); // after the first picture's drawing, before any other
            ASSERT_TRUE(test::runUntil(queue, [&] { return model.previewCount() > earlierPictures; })) << name;
            // Jumps straight to the moment the earlier clearing is due. The gate keeps the worker
            // from drawing, so the picture still showing afterwards is the new build's first and
            // not a later one that replaced it.
            queue.advance(due - queue.now());
        } else {
            end = buildToTheEnd();
            steadily(queue, workers, due - queue.now());
        }
        // Makes sure the round tests what it is meant to: the build is still open in the held case
        // and has ended before the earlier clearing in the other.
        ASSERT_EQ(model.makingWorld(), held) << name;
        EXPECT_GT(model.previewCount(), earlierPictures) << name;
        EXPECT_TRUE(model.worldPreview()) << name << ": the earlier build's clearing leaves this one's picture";
        if (held) {
            gate.reset();
            end = buildToTheEnd();
        }

        // Stops 0.1 s before this build's own four seconds are over; the 0.15 s after it then
        // lands 0.05 s past them. The time is counted from this build's end, so a picture tied to
        // the earlier build would be gone too soon.
        steadily(queue, workers, end + StudioModel::previewLinger - 0.1 - queue.now());
        EXPECT_TRUE(model.worldPreview()) << name << ": its own picture stays its four seconds";
        steadily(queue, workers, 0.15);
        EXPECT_FALSE(model.worldPreview()) << name;
    }
    for (const std::string& id : made)
        WorldLibrary::remove(id);
}

TEST_F(StudioHostTest, PhotosAreKeptOnlyWhenTheyArePicturesAndAtMostFour)
{
    Image tiny = Image::blank(4, 3);
    auto png = ImageIO::encodePng(tiny);
    ASSERT_TRUE(png);
    const std::string photo = Base64::encode(*png);
    const std::string text = Base64::encode(std::vector<std::uint8_t> { 'h', 'e', 'l', 'l', 'o' });

    struct Case {
        const char* name;
        std::string data;
        int status;
        const char* error;
    };
    // Each row fails in its own way. The text decodes but is no picture, and the cut one is a
    // character short of a whole group of four. The huge one is sized to decode to just over the
    // bound: with a bound of 10 bytes, (10 + 3) / 3 = 4 groups make 16 characters, which stand for
    // 12 bytes.
    const Case cases[] = {
        { "notes.png", text, 400, "notes.png is not a PNG or JPEG picture" },
        { "cut.png", photo.substr(0, photo.size() - 1), 400, "cut.png did not arrive whole" },
        { "huge.jpg", std::string(((PhotoUpload::maxBytes + 3) / 3) * 4, 'A'), 400, "huge.jpg is larger than 5 MB" },
        { "shore.png", photo, 200, nullptr },
    };
    for (const Case& c : cases) {
        test::RawReply reply = post("add-photo", { { "name", c.name }, { "data", c.data } });
        EXPECT_EQ(reply.status, c.status) << c.name;
        if (c.error) {
            EXPECT_EQ(json::parse(reply.body)["error"], c.error);
        }
    }
    // Of the four uploads above only the good one counts; the refused ones take no place among the
    // four.
    EXPECT_EQ(state()["worldImages"], 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(post("add-photo", { { "name", "more.png" }, { "data", photo } }).status, 200);
    // A fifth is said not to be taken, and why.
    test::RawReply fifth = post("add-photo", { { "name", "fifth.png" }, { "data", photo } });
    EXPECT_EQ(fifth.status, 400);
    EXPECT_EQ(json::parse(fifth.body)["error"], "fifth.png was not added: a world is made from 4 photos at most");
    json shown = state();
    EXPECT_EQ(shown["worldImages"], 4) << "the first four stay";
    EXPECT_EQ(shown["canMakeWorld"], true) << "photos alone make a world";
    // Counts the files on disk. The error code form is used so that a folder which does not exist
    // counts as zero instead of throwing.
    auto kept = [&] {
        std::error_code failed;
        auto files = fs::directory_iterator(folder / "photos", failed);
        return failed ? 0 : int(std::distance(files, fs::directory_iterator()));
    };
    EXPECT_EQ(kept(), 4);
    // Photos get the same 0600 as the key file, readable and writable by their owner alone.
    for (const fs::path& file : host->model().worldImages())
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(post("clear-photos", json::object()).status, 200);
    EXPECT_EQ(state()["worldImages"], 0);
    EXPECT_EQ(kept(), 0) << "photos no build will use are not kept";
}

TEST_F(StudioHostTest, PhotosAreWrittenOnlyAsNewFilesInAFolderOfTheUsersOwn)
{
    auto png = ImageIO::encodePng(Image::blank(4, 3));
    ASSERT_TRUE(png);
    const json upload { { "name", "shore.png" }, { "data", Base64::encode(*png) } };
    // The name the next photo will take is already a link to a file elsewhere.
    std::ofstream(folder / "elsewhere.txt") << "kept";
    // The mode is set outright so that it does not hang on the umask. It also differs from the
    // 0600 a kept photo gets, so a change of mode made through the link would show.
    fs::permissions(folder / "elsewhere.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    fs::create_directories(folder / "photos");
    // Opened to everyone on purpose, so that the narrowing checked below is the studio's doing.
    fs::permissions(folder / "photos", fs::perms::all);
    fs::create_symlink(folder / "elsewhere.txt", folder / "photos" / "photo-1.png");
    test::RawReply refused = post("add-photo", upload);
    EXPECT_EQ(refused.status, 400);
    EXPECT_NE(json::parse(refused.body)["error"].get<std::string>().find("Couldn't keep shore.png"), std::string::npos) << refused.body;
    std::ifstream target(folder / "elsewhere.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "kept");
    EXPECT_EQ(fs::status(folder / "elsewhere.txt").permissions() & fs::perms::all,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(fs::status(folder / "photos").permissions() & fs::perms::all, fs::perms::owner_all) << "narrowed to the user's own";
    // The refused name is not tried again: the next upload moves on to another one, so a blocked
    // name does not stop photos for good.
    EXPECT_EQ(post("add-photo", upload).status, 200) << "the next name is free";
    EXPECT_EQ(state()["worldImages"], 1);

    // A photo folder that is a link is not used at all.
    fs::remove_all(folder / "photos");
    fs::create_directories(folder / "theirs");
    fs::create_directory_symlink(folder / "theirs", folder / "photos");
    // Named like one of the studio's own photos, so that a clearing which followed the link would
    // delete it.
    std::ofstream(folder / "theirs" / "photo-7.png") << "theirs";
    EXPECT_EQ(post("add-photo", upload).status, 400);
    EXPECT_EQ(post("clear-photos", json::object()).status, 200);
    EXPECT_EQ(fs::directory_iterator(folder / "theirs")->path().filename(), "photo-7.png") << "nothing written or removed there";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "theirs"), fs::directory_iterator()), 1);
}

TEST_F(StudioHostTest, TheErrandSwitchesAreStoredAndShown)
{
    struct Case {
        const char* name;
        bool on;
        bool allowed;
        bool autoSort;
        bool manualErrands;
    };
    // The rows run in order and build on each other: each turns one switch, and the two others
    // have to stay as the row before left them. The last row turns allowed off while autoSort
    // stays on, so the switches are stored independently.
    const Case cases[] = {
        { "autoSort", false, false, false, true },
        { "allowed", true, true, false, true },
        { "manualErrands", false, true, false, false },
        { "autoSort", true, true, true, false },
        { "manualErrands", true, true, true, true },
        { "allowed", false, false, true, true },
    };
    for (const Case& c : cases) {
        ASSERT_EQ(post("errand", { { "name", c.name }, { "on", c.on } }).status, 200) << c.name;
        settle();
        json errands = state()["errands"];
        EXPECT_EQ(errands, (json { { "allowed", c.allowed }, { "autoSort", c.autoSort }, { "manualErrands", c.manualErrands } }))
            << c.name << " " << c.on;
        EXPECT_EQ(defaults.boolean(DesktopSortSettings::allowedKey), c.allowed);
        EXPECT_EQ(defaults.boolean(DesktopSortSettings::autoSortKey), c.autoSort);
        EXPECT_EQ(defaults.boolean(DesktopSortSettings::manualErrandsKey), c.manualErrands);
    }
    EXPECT_EQ(post("errand", { { "name", "deleteEverything" }, { "on", true } }).status, 400);
    // The value has to be a real boolean; a string is refused and not read as true.
    EXPECT_EQ(post("errand", { { "name", "autoSort" }, { "on", "yes" } }).status, 400);

    // Sorting switched off for the run shows off, and switching it on ends that.
    sorting.turnAutoSortOffThisRun();
    // The stored setting is still on from the rows above. What the page shows is the setting
    // together with the switch-off for this run, so it reads off.
    EXPECT_EQ(state()["errands"]["autoSort"], false);
    ASSERT_EQ(post("errand", { { "name", "autoSort" }, { "on", true } }).status, 200);
    EXPECT_FALSE(sorting.autoSortOffThisRun());
    EXPECT_EQ(state()["errands"]["autoSort"], true);
}

TEST_F(StudioHostTest, ASchedulePictureIsReadAndOrganizedOneRunAtATime)
{
    Image tiny = Image::blank(4, 3);
    auto png = ImageIO::encodePng(tiny);
    ASSERT_TRUE(png);
    json shown = state();
    EXPECT_EQ(shown["courses"], 0);
    // The request is answered with 200 though nothing starts, so the status says nothing about a
    // run; the organizer's own count does.
    ASSERT_EQ(post("organize", json::object()).status, 200);
    EXPECT_EQ(classes->runs, 0) << "nothing to organize without courses";

    EXPECT_EQ(post("schedule", { { "name", "spring.png" }, { "data", "aGVsbG8=" } }).status, 400) << "not a picture";
    ASSERT_EQ(post("schedule", { { "name", "spring.png" }, { "data", Base64::encode(*png) } }).status, 200);
    shown = state();
    EXPECT_EQ(shown["readingSchedule"], true);
    EXPECT_EQ(shown["scheduleStatus"], "Claude is reading spring.png...");
    ASSERT_EQ(classes->pictures.size(), 1u);
    EXPECT_TRUE(fs::exists(classes->pictures.back()));
    // The organizer has not called back yet, so the first reading is still open. It stays open
    // until the test calls the stored callback below.
    EXPECT_EQ(post("schedule", { { "name", "again.png" }, { "data", Base64::encode(*png) } }).status, 400) << "one reading at a time";

    (*classes->reading)(Error { "The schedule could not be read: no classes found" });
    shown = state();
    EXPECT_EQ(shown["readingSchedule"], false);
    EXPECT_EQ(shown["scheduleStatus"], "The schedule could not be read: no classes found");
    EXPECT_EQ(shown["courses"], 0);

    // The data is a PNG under a name that ends in .jpg, and it is taken: the contents decide, not
    // the name.
    ASSERT_EQ(post("schedule", { { "name", "fall.jpg" }, { "data", Base64::encode(*png) } }).status, 200);
    EXPECT_FALSE(fs::exists(classes->pictures.front())) << "only the newest picture is kept";
    (*classes->reading)(ClassSchedule::Reading { 12, 9 });
    shown = state();
    EXPECT_EQ(shown["scheduleStatus"], "12 courses, 9 on the map.");
    EXPECT_EQ(shown["courses"], 12);

    // Organizing shows the campus map and asks the organizer a moment later; a second request
    // while folders move starts nothing, and the report lines are kept.
    ASSERT_EQ(post("organize", json::object()).status, 200);
    EXPECT_EQ(defaults.string(WallpaperWorld::worldKey), "kestrow-map");
    EXPECT_EQ(state()["organizing"], true);
    // Stops just short of the delay and then crosses it, so a run that starts at once and one that
    // starts late would both be caught.
    wait(StudioModel::organizeDelay - 0.05);
    EXPECT_EQ(classes->runs, 0);
    wait(0.05);
    EXPECT_EQ(classes->runs, 1);
    ASSERT_EQ(post("organize", json::object()).status, 200);
    wait(1.0);
    EXPECT_EQ(classes->runs, 1) << "one run at a time";
    (*classes->organizing)({ "CS 201 -> Hale Hall", "MATH 219: no building" });
    shown = state();
    EXPECT_EQ(shown["organizing"], false);
    EXPECT_EQ(shown["organizeLines"], (json { "CS 201 -> Hale Hall", "MATH 219: no building" }));
    // The finished run no longer blocks a new one.
    ASSERT_EQ(post("organize", json::object()).status, 200);
    wait(StudioModel::organizeDelay);
    EXPECT_EQ(classes->runs, 2) << "the campus map already shows: no switch, the same delay";
}

TEST_F(StudioHostTest, LeavingTheCampusMapSendsTheCourseFoldersBack)
{
    classes->returnLines = { "Moved CS 201 back to the side", "MATH 212: couldn't move it (no room)" };
    const WallpaperWorld campus = WallpaperWorld::kestrowMap();
    const WallpaperWorld lake = WallpaperWorld::lake();
    const WallpaperWorld arctic = *WallpaperWorld::fromId("arctic");
    struct Case {
        WallpaperWorld from;
        WallpaperWorld to;
        bool back;
    };
    // The folders go back when the campus map is left for another world. Choosing it again,
    // arriving at it and moving between two other worlds send nothing.
    const Case cases[] = {
        { campus, lake, true },
        { campus, arctic, true },
        { campus, campus, false },
        { lake, arctic, false },
        { arctic, campus, false },
    };
    for (const Case& c : cases) {
        host->applyWorld(c.from);
        // Cleared after the starting world is set, because that switch may itself leave the campus
        // map. The third case ends there and the fourth starts at the lake, which sends the
        // folders back before the switch under test.
        classes->returns = 0;
        log.lines.clear();
        host->applyWorld(c.to);
        EXPECT_EQ(defaults.string(WallpaperWorld::worldKey), c.to.id());
        EXPECT_EQ(classes->returns, c.back ? 1 : 0) << c.from.id() << " -> " << c.to.id();
        std::vector<std::string> printed;
        std::ranges::copy_if(log.lines, std::back_inserter(printed), [](const std::string& line) { return line.starts_with("organize: "); });
        EXPECT_EQ(printed, c.back ? (std::vector<std::string> { "organize: Moved CS 201 back to the side", "organize: MATH 212: couldn't move it (no room)" }) : std::vector<std::string> {})
            << c.from.id() << " -> " << c.to.id();
    }
}

TEST_F(StudioHostTest, GoingFishingFromTheCampusMapSendsTheCourseFoldersBack)
{
    classes->returnLines = { "Moved CS 201 back to the side" };
    host->applyWorld(WallpaperWorld::kestrowMap());
    classes->returns = 0;
    // This goes through the delegate, which knows the studio only as its StudioControl. The stored
    // world and the returned folders show that the switch took the same path as a choice made on
    // the page.
    EXPECT_TRUE(delegate->goFishing());
    EXPECT_EQ(defaults.string(WallpaperWorld::worldKey), "lake");
    EXPECT_EQ(classes->returns, 1);
    EXPECT_NE(std::ranges::find(log.lines, "organize: Moved CS 201 back to the side"), log.lines.end());
    EXPECT_TRUE(delegate->goFishing());
    EXPECT_EQ(classes->returns, 1) << "fishing again at the lake sends nothing";
}

TEST_F(StudioHostTest, AnotherCopysNoteShowsTheWorldItNames)
{
    host->applyWorld(WallpaperWorld::kestrowMap());
    classes->returns = 0;
    const int before = scenesMade;
    const std::string show(StudioHost::showWorldNote);
    // Nothing but a known world id changes anything.
    for (const Note& note : { Note { show, "nowhere" }, Note { show, std::nullopt }, Note { show, "../lake" }, Note { "ca.orvek.havrelle.other", "lake" } })
        ASSERT_EQ(NoteCentre::post(notesFolder(), note).value(), 1);
    ASSERT_EQ(NoteCentre::post(notesFolder(), { show, "lake" }).value(), 1);
    ASSERT_TRUE(test::runUntil(queue, [&] { return defaults.string(WallpaperWorld::worldKey) == "lake"; }));
    // Two scenes for two screens. The note's world is loaded once, and the notes before it have
    // added nothing.
    EXPECT_EQ(scenesMade, before + 2) << "one reload of both windows";
    EXPECT_EQ(classes->returns, 1) << "leaving the campus map sends the course folders back";
    EXPECT_EQ(state()["world"], "lake");
}

TEST(StudioModel, PhotosThatDoNotReadBuildNothing)
{
    test::TempFolder folder;
    Defaults defaults { folder / "defaults.json" };
    VirtualClock clock;
    MainQueue queue { clock };
    WorkerPool inline_(queue, 0);
    Library library(queue, inline_, folder / "root");
    CustomPropStore::Store props(queue, folder / "props");
    dioravel::testing::OfflineBuilds offline(queue, inline_);
    std::vector<std::string> built;
    std::unique_ptr<ClassSchedule> classes = ClassSchedule::notThereYet();
    // The model gets its way of starting a build from outside. This one writes down the prompt
    // before it makes the job, so an empty list proves that no build was begun.
    StudioModel model(
        queue, defaults, library, *classes, [&](std::string_view prompt, std::vector<ReferenceImage> images) {
            built.emplace_back(prompt);
            return WorldBuild::Job::make(prompt, std::move(images), queue.now(),
                WorldBuild::Services::on(queue, inline_, std::make_shared<WorldBuild::SharedPropStore>(props)));
        },
        std::nullopt, std::nullopt);
    std::ofstream(folder / "not-a-photo.png") << "text";

    model.addWorldImages({ folder / "not-a-photo.png", folder / "missing.jpg" });
    // Adding photos does not check them, so two unreadable ones still make the button available.
    // That they cannot be read comes out when the world is asked for.
    ASSERT_TRUE(model.canMakeWorld());
    model.makeWorld();
    EXPECT_EQ(model.worldStatus(), "Couldn't read the photos.");
    EXPECT_FALSE(model.makingWorld());
    EXPECT_TRUE(built.empty());

    model.setWorldPrompt("  a salt marsh \n");
    model.makeWorld();
    EXPECT_EQ(built, std::vector<std::string> { "a salt marsh" }) << "a prompt goes on without the photos";
    EXPECT_EQ(model.worldStatus(), "Imagining \"a salt marsh\"...");
    EXPECT_FALSE(model.canMakeWorld()) << "one build at a time";
    model.makeWorld();
    // The second call is ignored while the first build is open. Nothing runs the queue in between,
    // so that build cannot have ended.
    EXPECT_EQ(built.size(), 1u);

    model.readSchedule(folder / "spring.png", "spring.png");
    EXPECT_EQ(model.scheduleStatus(), "Reading a schedule is not available yet: this build has no course organizer.");
    EXPECT_FALSE(model.readingSchedule());
}

TEST(StudioModel, OfflineMeansNoKeyEvenWhenOneIsSet)
{
    // The key stays set for the whole test, so the two answers can differ only through the offline
    // variable. The inner block ends first, and then the variable is taken away altogether.
    test::ScopedEnv key("ANTHROPIC_API_KEY", studioSecret);
    {
        test::ScopedEnv offline("HAVRELLE_OFFLINE", "1");
        EXPECT_EQ(StudioModel::programKey(), std::nullopt);
    }
    test::ScopedEnv online("HAVRELLE_OFFLINE", std::nullopt);
    EXPECT_EQ(StudioModel::programKey(), studioSecret);
}

}
