#pragma once

#include "core/App/Settings/VoiceMood.h"
#include "core/App/Settings/WallpaperWorld.h"
#include "core/App/Studio/StudioModel.h"
#include "core/HalfWorld/WorldBuild/BuildServices.h"
#include "core/Studio/ClassSchedule.h"
#include "core/Studio/CurrentMood.h"
#include "core/Studio/IMessageTracking.h"
#include "core/Studio/Library.h"
#include "core/Studio/PhotoUpload.h"
#include "core/Studio/SetupChecks.h"
#include "core/Studio/SoundtrackSettings.h"
#include "platform/runloop/SerialQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace dioravel {

class AppDelegate;
class Defaults;
class DesktopSortSettings;
class EnvFile;
class LocalServer;
class MainQueue;
class MoodSoundtrack;
class NoteCentre;
class VoiceMoodController;

// The studio inside the wallpaper process: its model, the library of side-view worlds and
// avatars, the setup checks and the page server, and the one place where the wallpaper's world
// changes. The page server starts with the first openStudio(); every change of what the page
// shows is published once per turn of the main queue as a new state version. Main thread only.
class StudioHost {
public:
    struct Services {
        // Shows the page's address to the user (the desktop's browser by xdg-open).
        std::function<void(const std::string& address)> open;
        // The soundtrack (none in a run without sound).
        MoodSoundtrack* soundtrack = nullptr;
        // The ".env" that keeps the keys: the root's own unless given.
        EnvFile* keyFile = nullptr;
        // The settings folder, whose ".env" and "anthropic_key" may hold the hosted model's key:
        // the program's own unless given.
        std::filesystem::path settingsFolder;
        // Where the side-view selection is kept for the next start: the data folder's unless given.
        std::filesystem::path selectionFile;
        // The voice mood's listener (none in a run without one); it must outlive the host.
        VoiceMoodController* voice = nullptr;
        // The mood file, and the message watcher's folder: the program's own unless given.
        std::filesystem::path moodFile;
        std::filesystem::path watcherFolder;
        // Seconds since 1970, the scale of file times: the system's clock unless given.
        std::function<double()> wallNow;
        // What a world build reaches: the program's own unless given.
        std::function<WorldBuild::Services()> buildServices;
        // Where the page's photos are kept until their build: the data folder's unless given.
        std::filesystem::path photoFolder;
        // The class schedule and its course organizer: a stand-in that says it is not there yet
        // unless given.
        std::shared_ptr<ClassSchedule> classes;
        // The errand switches (none in a run that moves no file).
        DesktopSortSettings* sorting = nullptr;
        // Where notes from the other running copies arrive (none in a run that hears none); it
        // must outlive the host.
        NoteCentre* notes = nullptr;
    };

    // The note that makes a running copy show a world: its object is the world's id.
    static constexpr std::string_view showWorldNote = "ca.orvek.havrelle.showWorld";

    // `queue`, `defaults` and `app` must outlive the host; the folders are the run's start folders.
    StudioHost(MainQueue& queue, Defaults& defaults, AppDelegate& app, const std::filesystem::path& root,
        std::optional<std::string> worldFolder, std::optional<std::string> avatarFolder, Services services);
    ~StudioHost();
    StudioHost(const StudioHost&) = delete;
    StudioHost& operator=(const StudioHost&) = delete;

    // Makes the world the wallpaper: stored as the choice, the course folders go back to the side
    // when the campus map is left, a side-view folder world gives way, and every window shows it.
    // The world already shown changes nothing.
    void applyWorld(const WallpaperWorld& world);
    // Deletes a world made in the studio; the village takes its place when it shows. False for
    // any other world.
    bool deleteWorld(const std::string& id);
    // Starts the page server when needed, prints the address and opens it.
    void openStudio();
    void togglePause();
    void toggleSoundtrack();
    // Saves or removes a key (an empty value) and checks the setup again: the failure line, if any.
    std::optional<std::string> storeKey(std::string_view name, std::string_view value);
    // The Mood page's switches: false when this run has no such part.
    bool setSoundtrack(bool on);
    bool setVolume(double volume);
    bool setListening(bool on);
    // Keeps a photo the page sent for the next build (none once four are there): what is wrong
    // with it, if anything.
    std::optional<std::string> addPhoto(std::string_view name, Result<PhotoUpload> photo);
    // Keeps a schedule picture the page sent and has it read: what is wrong with it, if anything.
    std::optional<std::string> readSchedule(std::string_view name, Result<PhotoUpload> photo);
    // Sets "allowed" (the consent to errands on the Desktop), "autoSort" or "manualErrands"; false
    // for any other name or in a run without errands.
    bool setErrand(std::string_view name, bool on);

    StudioModel& model() { return m_model; }
    const StudioModel& model() const { return m_model; }
    const Library& library() const { return m_library; }
    const SetupChecks& setup() const { return m_setup; }
    const Defaults& defaults() const { return m_defaults; }
    MoodSoundtrack* soundtrack() const { return m_services.soundtrack; }
    const SoundtrackSettings* soundtrackSettings() const { return m_soundtrackSettings ? &*m_soundtrackSettings : nullptr; }
    const VoiceMoodController* voice() const { return m_services.voice; }
    const CurrentMood& currentMood() const { return m_mood; }
    IMessageTracking& tracking() { return m_tracking; }
    const IMessageTracking& tracking() const { return m_tracking; }
    const DesktopSortSettings* sorting() const { return m_services.sorting; }
    EnvFile& keyFile() const { return *m_services.keyFile; }
    // Where the hosted model's key is looked for: the key file, the settings, the settings folder.
    VoiceMood::KeyPlaces keyPlaces() const { return { m_services.keyFile, &m_defaults, m_services.settingsFolder }; }
    // The page's address once the server runs.
    std::optional<std::string> address() const;
    std::uint64_t version() const { return m_version; }

    // The worlds on offer: every theme, the campus map when there, the lake.
    std::vector<WallpaperWorld> worlds() const;

private:
    void stateChanged();
    void streamsChanged(int streams);
    // Removes kept photos the model no longer lists.
    void prunePhotos();
    // Writes a picture the page sent into the photo folder as "<prefix><n>.<png|jpg>".
    Result<std::filesystem::path> keep(std::string_view prefix, std::string_view name, Result<PhotoUpload> photo);

    MainQueue& m_queue;
    Defaults& m_defaults;
    AppDelegate& m_app;
    Services m_services;
    SerialQueue m_scans;
    SerialQueue m_probes;
    Library m_library;
    StudioModel m_model;
    SetupChecks m_setup;
    CurrentMood m_mood;
    IMessageTracking m_tracking;
    std::optional<SoundtrackSettings> m_soundtrackSettings;
    std::unique_ptr<LocalServer> m_server;
    std::uint64_t m_version = 0;
    std::uint64_t m_photosKept = 0;
    std::uint64_t m_sortObserver = 0;
    std::uint64_t m_noteObserver = 0;
    bool m_publishPending = false;
    std::shared_ptr<StudioHost*> m_self;
};

}
