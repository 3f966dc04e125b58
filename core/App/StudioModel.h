#pragma once

#include "core/App/WallpaperWorld.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dioravel {

class Defaults;
class Library;
struct ReferenceImage;

// The state behind the studio page: the chosen wallpaper world and the making of a new world
// from a description and reference photos. Main thread only; every change is announced.
class StudioModel {
public:
    static constexpr std::size_t maxWorldImages = 4;

    // Starts a world build from the prompt and the readable photos and reports back through
    // the model; empty while this program has no world build.
    using WorldBuilder = std::function<void(StudioModel&, const std::string& prompt, std::vector<ReferenceImage> images)>;

    StudioModel(const Defaults& defaults, const Library& library, std::optional<std::string> worldFolder,
        std::optional<std::string> avatarFolder);

    void onChange(std::function<void()> observer) { m_changed = std::move(observer); }
    // Where a chosen world goes to be shown (the host).
    std::function<void(const WallpaperWorld&)> onWorld;
    WorldBuilder builder;

    const std::optional<std::string>& activeWorld() const { return m_activeWorld; }
    const std::optional<std::string>& activeAvatar() const { return m_activeAvatar; }
    const WallpaperWorld& world() const { return m_world; }
    const std::string& worldPrompt() const { return m_worldPrompt; }
    bool makingWorld() const { return m_makingWorld; }
    const std::optional<std::string>& worldStatus() const { return m_worldStatus; }
    const std::vector<std::filesystem::path>& worldImages() const { return m_worldImages; }

    // "<world name> · <avatar name>" for the page's header.
    std::string showingNames() const;
    // Not while a build runs; otherwise a prompt with more than white space, or a photo.
    bool canMakeWorld() const;

    // The host's side: the world it shows now, and the side-view folder world given way.
    void setWorld(const WallpaperWorld& world);
    void clearActiveWorld();

    // Goes to onWorld unless it is the world already and no side-view folder world shows.
    void selectWorld(const WallpaperWorld& world);
    void setWorldPrompt(std::string prompt);
    // Keeps the first four photos.
    void addWorldImages(const std::vector<std::filesystem::path>& files);
    void clearWorldImages();
    // Reads the photos (unreadable ones are skipped) and starts the builder. Photos that all fail
    // to read, with no prompt to go on, build nothing.
    void makeWorld();

    // The key the studio's builds hand the planner: none at all while HAVRELLE_OFFLINE is set
    // (offline means no request), else the key the program looks up, else the planner's own.
    static std::optional<std::string> hostedKey();

private:
    void changed();

    const Library& m_library;
    std::optional<std::string> m_activeWorld;
    std::optional<std::string> m_activeAvatar;
    WallpaperWorld m_world;
    std::string m_worldPrompt;
    bool m_makingWorld = false;
    std::optional<std::string> m_worldStatus;
    std::vector<std::filesystem::path> m_worldImages;
    std::function<void()> m_changed;
};

}
