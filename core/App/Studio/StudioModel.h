#pragma once

#include "core/App/Settings/WallpaperWorld.h"
#include "platform/runloop/SourceHandle.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

class ClassSchedule;
class Defaults;
struct Image;
class Library;
class MainQueue;
struct ReferenceImage;

namespace WorldBuild {
class Job;
struct Finished;
struct Frame;
}

// The state behind the studio page: the chosen wallpaper world and the making of a new world
// from a description and reference photos. Main thread only; every change is announced.
class StudioModel {
public:
    static constexpr std::size_t maxWorldImages = 4;
    // The longest description a world is made from, in characters: the prompt is kept in the
    // world's file, which a pasted page of text made hundreds of kilobytes long.
    static constexpr std::size_t maxPromptCharacters = 500;
    // How long a finished build's last picture stays.
    static constexpr double previewLinger = 4.0;

    // Makes (but does not start) the build of a world from the prompt and the readable photos.
    using BuildMaker = std::function<std::shared_ptr<WorldBuild::Job>(std::string_view prompt, std::vector<ReferenceImage> images)>;

    // How long organizing waits for the campus map to show.
    static constexpr double organizeDelay = 0.4;

    // `queue`, `library` and `classes` must outlive the model.
    StudioModel(MainQueue& queue, const Defaults& defaults, const Library& library, ClassSchedule& classes, BuildMaker makeBuild,
        std::optional<std::string> worldFolder, std::optional<std::string> avatarFolder);
    ~StudioModel();
    StudioModel(const StudioModel&) = delete;
    StudioModel& operator=(const StudioModel&) = delete;

    void onChange(std::function<void()> observer) { m_changed = std::move(observer); }
    // Where a chosen world goes to be shown (the host).
    std::function<void(const WallpaperWorld&)> onWorld;

    const std::optional<std::string>& activeWorld() const { return m_activeWorld; }
    const std::optional<std::string>& activeAvatar() const { return m_activeAvatar; }
    const WallpaperWorld& world() const { return m_world; }
    const std::string& worldPrompt() const { return m_worldPrompt; }
    bool makingWorld() const { return m_makingWorld; }
    const std::optional<std::string>& worldStatus() const { return m_worldStatus; }
    const std::vector<std::filesystem::path>& worldImages() const { return m_worldImages; }
    // The running (or just finished) build's latest picture, and its caption.
    const std::shared_ptr<const Image>& worldPreview() const { return m_worldPreview; }
    const std::string& worldStage() const { return m_worldStage; }
    // Counts the pictures shown, so that a page can tell a new one from the last.
    std::uint64_t previewCount() const { return m_previewCount; }
    std::size_t courses() const { return m_courses; }
    bool readingSchedule() const { return m_readingSchedule; }
    const std::string& scheduleStatus() const { return m_scheduleStatus; }
    // A run of the organizer is under way: no second one starts meanwhile.
    bool organizing() const { return m_organizing; }
    // The last run's report.
    const std::vector<std::string>& organizeLines() const { return m_organizeLines; }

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
    // Reads the photos (unreadable ones are skipped) and starts a build whose pictures and end
    // reach the model; the last build's picture and caption go at once. Photos that all fail to read, with no prompt to go on, build nothing.
    void makeWorld();

    // Reads a schedule picture into courses; the status line names it as the user does and says
    // how it went.
    void readSchedule(const std::filesystem::path& picture, std::string_view name);
    // Shows the campus map and, a moment later, puts each course folder on its building. Not
    // without courses, while a schedule is read, or while a run is under way.
    void organize();

    // The key the studio's builds hand the planner (VoiceMood::providedKey unless the host gives
    // its own places).
    std::function<std::optional<std::string>()> hostedKey = [] { return programKey(); };
    // The key the program looks up: none at all while HAVRELLE_OFFLINE is set.
    static std::optional<std::string> programKey();

private:
    void changed();
    void buildFrame(const WorldBuild::Frame& frame);
    void buildDone(const WorldBuild::Finished& finished);
    double buildSeconds() const;

    MainQueue& m_queue;
    const Library& m_library;
    ClassSchedule& m_classes;
    BuildMaker m_makeBuild;
    std::optional<std::string> m_activeWorld;
    std::optional<std::string> m_activeAvatar;
    WallpaperWorld m_world;
    std::string m_worldPrompt;
    bool m_makingWorld = false;
    std::optional<std::string> m_worldStatus;
    std::vector<std::filesystem::path> m_worldImages;
    std::shared_ptr<const Image> m_worldPreview;
    std::string m_worldStage;
    std::uint64_t m_previewCount = 0;
    std::shared_ptr<WorldBuild::Job> m_build;
    // The clearing of the last finished build's picture; a new build calls it off, so that it
    // never cuts short the linger of a later build's picture.
    SourceHandle m_previewClearing;
    std::size_t m_courses = 0;
    bool m_readingSchedule = false;
    std::string m_scheduleStatus;
    bool m_organizing = false;
    std::vector<std::string> m_organizeLines;
    std::function<void()> m_changed;
    // Held weakly by the build's callbacks and the preview's clearing.
    std::shared_ptr<StudioModel*> m_self;
};

}
