#pragma once

#include "core/World/ChatMood.h"
#include "core/World/ScreenGeometry.h"
#include "platform/stage/Scene.h"

#include <memory>
#include <optional>
#include <string>

namespace dioravel {

class ErrandScene;
class ErrandWalker;
// The lake module's scene, which the fishing runner takes over; only named here.
class LakeScene;

// A scene that builds its world and first frame off the main thread before it is shown.
class PreparesAhead {
public:
    virtual ~PreparesAhead() = default;
    virtual bool prepared() const = 0;
    // Off the main thread, once, before the scene is presented.
    virtual void prepare() = 0;
};

// A scene whose weather, and with it the soundtrack, follows the chat's mood.
class FollowsMoods {
public:
    virtual ~FollowsMoods() = default;
    // Fades toward the mood at an intensity in 0 ... 1; false when the scene keeps a fixed mood
    // or has no weather yet, and so ignores it.
    virtual bool followMood(ChatMood mood, double intensity) = 0;
};

// The window that shows a scene, as the scene may reach it.
class SceneWindow {
public:
    virtual ~SceneWindow() = default;
    // Pauses or wakes the window's view by what the scene now does.
    virtual void updatePause() = 0;
    // The screen the window now stands on.
    virtual std::optional<ScreenGeometry> currentScreen() const = 0;
};

// What a wallpaper scene offers the program beyond drawing: each capability it lacks answers null.
// Main thread only.
class WallpaperScene {
public:
    virtual ~WallpaperScene() = default;

    virtual PreparesAhead* preparesAhead() { return nullptr; }
    virtual FollowsMoods* followsMoods() { return nullptr; }
    // Hosts Desktop errands carried over it.
    virtual ErrandScene* hostsErrands() { return nullptr; }
    // Walks its own avatar on errands.
    virtual ErrandWalker* walksErrands() { return nullptr; }
    // Fishes the Desktop's files.
    virtual LakeScene* fishes() { return nullptr; }
    // The window now showing the scene, null once it lets go: a scene may outlive its window.
    virtual void showIn(SceneWindow*) { }
};

// The capability `query` finds in `scene`, sharing its ownership; null when it lacks it.
template<class Capability>
std::shared_ptr<Capability> capabilityOf(const std::shared_ptr<WallpaperScene>& scene, Capability* (WallpaperScene::*query)())
{
    Capability* found = scene ? ((*scene).*query)() : nullptr;
    return found ? std::shared_ptr<Capability>(scene, found) : nullptr;
}

// A scene ready to present, the zoom to present it with, and what it shows for the export's line;
// `wallpaper` is the same scene's capabilities, null for a scene that has none.
struct ReadyScene {
    std::shared_ptr<Scene> scene;
    int zoom = 0;
    std::string label;
    std::shared_ptr<WallpaperScene> wallpaper;
};

}
