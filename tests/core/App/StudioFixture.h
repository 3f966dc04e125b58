#pragma once

#include "core/App/AppDelegate.h"
#include "core/App/StudioHost.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/headless/HeadlessScreens.h"
#include "platform/files/Defaults.h"
#include "platform/files/EnvFile.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/stage/Scene.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/RawHttp.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace dioravel::testing {

// The colour a top-down world's stand-in scene is filled with: the village green, every other
// world a blue of its own.
inline Color worldColour(const std::string& id)
{
    return id == "village" ? Color { 0, 1, 0, 1 } : Color { 0, 0, 1, 1 };
}

// A wallpaper on off-screen screens whose scenes are plain fills (counted), with the studio's
// page server running; requests go over loopback while this thread runs the main queue.
class StudioFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SceneRule::SideViewMaker sideView = [this](const Screen&, Size size, const WorldPlanes&, const AvatarSet&, bool) {
            ++scenesMade;
            return WallpaperScene { std::make_shared<Scene>(size), 0, {} };
        };
        SceneRule::HalfWorldMaker halfWorld = [this](const Screen&, Size size, const AvatarSet&, const Theme& theme, bool) {
            ++scenesMade;
            auto scene = std::make_shared<Scene>(size);
            scene->backgroundColor = worldColour(theme.id());
            return WallpaperScene { scene, 0, {} };
        };
        services.makeStudioHost = [this](AppDelegate& app, bool) {
            StudioHost::Services studioServices;
            studioServices.open = [this](const std::string& address) { opened = address; };
            studioServices.keyFile = &keys;
            studioServices.selectionFile = folder / "selection.json";
            studioServices.soundtrack = soundtrack;
            studioServices.voice = voice;
            studioServices.moodFile = moodFile();
            studioServices.watcherFolder = watcherFolder();
            studioServices.wallNow = [this] { return wallStart + clock.now(); };
            host = std::make_unique<StudioHost>(queue, defaults, app, folder / "root", std::nullopt, std::nullopt, studioServices);
        };
        delegate = std::make_unique<AppDelegate>(display, queue, defaults, LaunchOptions {}, services, sideView, halfWorld);
        delegate->applicationDidFinishLaunching();
        host->openStudio();
        ASSERT_TRUE(host->address());
        std::string address = *host->address();
        port = std::stoi(address.substr(address.rfind(':') + 1));
        hostLine = "127.0.0.1:" + std::to_string(port);
        base = address.substr(address.find('/', 7));
    }

    void TearDown() override
    {
        host.reset();
        delegate.reset();
        WallpaperWindow::userPaused = false;
    }

    test::RawReply post(const std::string& action, const nlohmann::json& body, const std::string& type = "application/json")
    {
        return test::whileRunning(queue, [&] {
            return test::rawRequest(port, "POST", base + "api/" + action, hostLine, { { "Content-Type", type } }, body.dump());
        });
    }
    nlohmann::json state()
    {
        test::RawReply reply = test::whileRunning(queue, [&] { return test::rawRequest(port, "GET", base + "state", hostLine); });
        return nlohmann::json::parse(reply.body);
    }
    void settle() { queue.drain(); }

    std::filesystem::path moodFile() const { return folder / "mood.json"; }
    std::filesystem::path watcherFolder() const { return folder / "havrelle"; }
    // Seconds since 1970 on the test's clock.
    double wallNow() const { return wallStart + clock.now(); }

    static std::vector<Screen> screens()
    {
        auto parsed = HeadlessScreens::parse("32x20@1,16x10@1");
        return parsed.ok() ? *parsed : std::vector<Screen> {};
    }

    test::TempFolder folder;
    // No campus, whatever the build tree holds; a test may name one.
    test::ScopedEnv campus { "HAVRELLE_KESTROW_WORLD", (folder / "no-campus").string() };
    Defaults defaults { folder / "defaults.json" };
    EnvFile keys { folder / "root" / ".env" };
    VirtualClock clock;
    MainQueue queue { clock };
    HeadlessDisplay display { queue, screens() };
    test::CapturedLog log;
    DelegateServices services;
    std::unique_ptr<AppDelegate> delegate;
    // Parts a test may give the studio before SetUp.
    MoodSoundtrack* soundtrack = nullptr;
    VoiceMoodController* voice = nullptr;
    // The wall-clock time at which the test's clock stands at 0: a whole second, so that file
    // times set from it are exact.
    double wallStart = 1.7e9;
    std::unique_ptr<StudioHost> host;
    std::string opened;
    int scenesMade = 0;
    int port = 0;
    std::string hostLine;
    std::string base;
};

}
