#pragma once

#include "core/App/Run/AppDelegate.h"
#include "core/App/Studio/StudioHost.h"
#include "core/Errands/DesktopSortSettings.h"
#include "core/HalfWorld/CustomProps/Render.h"
#include "core/HalfWorld/Library/CustomPropStore.h"
#include "core/HalfWorld/Planning/LayoutPlanner.h"
#include "core/HalfWorld/WorldBuild/SharedPropStore.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/headless/HeadlessScreens.h"
#include "platform/files/Defaults.h"
#include "platform/files/EnvFile.h"
#include "platform/notify/NoteCentre.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"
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

// A course organizer whose answers the test gives when it likes.
class ScriptedClasses final : public ClassSchedule {
public:
    std::size_t courseCount = 0;
    std::vector<std::filesystem::path> pictures;
    std::optional<ReadDone> reading;
    std::optional<OrganizeDone> organizing;
    int runs = 0;

    std::size_t courses() const override { return courseCount; }
    void read(const std::filesystem::path& picture, ReadDone done) override
    {
        pictures.push_back(picture);
        reading = std::move(done);
    }
    void organize(OrganizeDone done) override
    {
        ++runs;
        organizing = std::move(done);
    }
    // Each way back reports these lines at once.
    std::vector<std::string> returnLines;
    int returns = 0;
    void returnToSide(OrganizeDone done) override
    {
        ++returns;
        done(returnLines);
    }
};

// World builds with no key at all (the offline path) whose planner and prop drawer answer on
// the test's queue; the services go back to the program's afterwards.
class OfflineBuilds {
public:
    OfflineBuilds(MainQueue& queue, WorkerPool& workers)
    {
        LayoutPlanner::setService({}, &queue);
        CustomProps::setService({}, &queue, &workers);
    }
    ~OfflineBuilds()
    {
        LayoutPlanner::setService({}, nullptr);
        CustomProps::setService({}, nullptr, nullptr);
    }
    OfflineBuilds(const OfflineBuilds&) = delete;
    OfflineBuilds& operator=(const OfflineBuilds&) = delete;

private:
    test::ScopedEnv m_offline { "HAVRELLE_OFFLINE", "1" };
};

// A wallpaper on off-screen screens whose scenes are plain fills (counted), with the studio's
// page server running; requests go over loopback while this thread runs the main queue. The
// fixture makes the studio host for the delegate.
class StudioFixture : public ::testing::Test, public StudioControl {
protected:
    void makeHost(AppDelegate& app, bool) override
    {
        StudioHost::Services studioServices;
        studioServices.open = [this](const std::string& address) { opened = address; };
        studioServices.keyFile = &keys;
        studioServices.settingsFolder = settingsFolder();
        studioServices.selectionFile = folder / "selection.json";
        studioServices.soundtrack = soundtrack;
        studioServices.voice = voice;
        studioServices.moodFile = moodFile();
        studioServices.watcherFolder = watcherFolder();
        studioServices.wallNow = [this] { return wallStart + clock.now(); };
        studioServices.photoFolder = folder / "photos";
        studioServices.classes = classes;
        studioServices.sorting = &sorting;
        studioServices.notes = notes.get();
        studioServices.buildServices = [this] {
            return WorldBuild::Services::on(queue, workers, std::make_shared<WorldBuild::SharedPropStore>(props));
        };
        host = std::make_unique<StudioHost>(queue, defaults, app, folder / "root", std::nullopt, std::nullopt, studioServices);
    }

    void showWorld(const WallpaperWorld& world) override
    {
        if (host)
            host->applyWorld(world);
    }

    void SetUp() override
    {
        SceneRule::SideViewMaker sideView = [this](const Screen&, Size size, const WorldPlanes&, const AvatarSet&, bool) {
            ++scenesMade;
            return ReadyScene { std::make_shared<Scene>(size), 0, {}, nullptr };
        };
        SceneRule::HalfWorldMaker halfWorld = [this](const Screen&, Size size, const AvatarSet&, const Theme& theme, bool) {
            ++scenesMade;
            auto scene = std::make_shared<Scene>(size);
            scene->backgroundColor = worldColour(theme.id());
            return ReadyScene { scene, 0, {}, nullptr };
        };
        services.studio = this;
        auto listening = NoteCentre::listen(queue, notesFolder());
        ASSERT_TRUE(listening.ok()) << listening.error().message;
        notes = std::move(*listening);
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
    // Moves the virtual clock on, running what comes due.
    void wait(double seconds)
    {
        queue.drain();
        queue.advance(seconds);
        queue.drain();
    }

    std::filesystem::path moodFile() const { return folder / "mood.json"; }
    // The settings folder, whose ".env" and "anthropic_key" may hold the hosted model's key.
    std::filesystem::path settingsFolder() const { return folder / "config"; }
    // Where the other running copies' notes reach this one.
    std::filesystem::path notesFolder() const { return folder / "notes"; }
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
    // One thread, as slow work is done beside the main queue in the program.
    WorkerPool workers { queue, 1 };
    CustomPropStore::Store props { queue, folder / "props" };
    DesktopSortSettings sorting { defaults };
    std::shared_ptr<ScriptedClasses> classes = std::make_shared<ScriptedClasses>();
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
    std::unique_ptr<NoteCentre> notes;
    std::unique_ptr<StudioHost> host;
    std::string opened;
    int scenesMade = 0;
    int port = 0;
    std::string hostLine;
    std::string base;
};

}
