/*
 * Ties the studio's parts together on the main queue: the model behind the page, the local server,
 * the setup checks, the mood readings and the services handed in. Page actions arrive through
 * StudioApi and call methods here. Observers on the parts call stateChanged, which publishes a
 * numbered state while a server runs; there is none until openStudio succeeds. World choices, made
 * on the page or sent in a note, end in applyWorld. Uploaded pictures go through keep into a
 * private folder, and prunePhotos removes those the model no longer lists.
 */
#include "core/App/Studio/StudioHost.h"

#include "core/App/Run/AppDelegate.h"
#include "core/App/Settings/AppPaths.h"
#include "core/App/Settings/Keys.h"
#include "core/App/Settings/StudioSelection.h"
#include "core/App/Settings/VoiceMood.h"
#include "core/App/Studio/OwnFolder.h"
#include "core/App/Studio/StudioApi.h"
#include "core/Campus/KestrowMap.h"
#include "core/Errands/DesktopSortSettings.h"
#include "core/HalfWorld/Baked/BakedWorlds.h"
#include "core/HalfWorld/Foundation/WorldLibrary.h"
#include "core/HalfWorld/Scene/ThemePreviews.h"
#include "core/HalfWorld/WorldBuild/WorldBuildJob.h"
#include "core/HalfWorld/Worlds/HalfWorlds.h"
#include "core/Sound/MoodSoundtrack.h"
#include "core/Voice/VoiceMoodController.h"
#include "core/World/ChatMoodFeed.h"
#include "platform/base/Log.h"
#include "platform/base/RunConfig.h"
#include "platform/files/Defaults.h"
#include "platform/files/Files.h"
#include "platform/net/LocalServer.h"
#include "platform/notify/NoteCentre.h"
#include "platform/runloop/MainQueue.h"
#include "platform/text/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace dioravel {

namespace {

// The prefixes keep two sorts of picture apart in one folder, so clearing one sort leaves the
// other alone.
constexpr std::string_view photoPrefix = "photo-";
constexpr std::string_view schedulePrefix = "schedule-";

SetupChecks::Check keyCheck(const VoiceMood::KeyPlaces& places)
{
    // The check starts as not passed, and only a key that is found turns it into a pass.
    SetupChecks::Check check { "key", "Claude key", false, {} };
    // Offline is tested before the search, so the check does not pass even when a key is present,
    // since it would not be used.
    if (RunConfig::current().offline) {
        check.detail = "Offline (HAVRELLE_OFFLINE): no requests, on-device fallbacks";
        return check;
    }
    if (std::optional<VoiceMood::FoundKey> found = VoiceMood::findKey(places))
        return { check.id, check.title, true, "Found in " + places.describe(found->place) };
    check.detail = "No key: world layouts and drawn props use on-device fallbacks";
    return check;
}

// Removes the folder's files named with the prefix, but those still wanted; nothing in a folder
// that is a link, which leads to files that are not ours to remove.
void removeKept(const std::filesystem::path& folder, std::string_view prefix, const std::function<bool(const std::filesystem::path&)>& wanted)
{
    std::error_code failed;
    if (std::filesystem::is_symlink(folder, failed))
        return;
    // Files are gathered first and removed afterwards, because removing entries during the walk
    // could change what the iterator still returns.
    std::vector<std::filesystem::path> gone;
    // A missing folder sets the error code at once and the loop does not run, so nothing is
    // removed.
    for (std::filesystem::directory_iterator entry(folder, failed), end; !failed && entry != end; entry.increment(failed)) {
        const std::filesystem::path& file = entry->path();
        if (file.filename().string().starts_with(prefix) && !wanted(file))
            gone.push_back(file);
    }
    for (const auto& file : gone)
        std::filesystem::remove(file, failed);
}

// Fills the gaps in what the caller handed in. After this the key file, the clock, the build
// services and the classes can be used without a test; soundtrack, voice, sorting, notes and open
// may still be empty and are tested at each use.
StudioHost::Services withDefaults(StudioHost::Services services)
{
    if (!services.keyFile)
        services.keyFile = &Keys::rootFile();
    if (services.settingsFolder.empty())
        services.settingsFolder = AppPaths::configFolder();
    if (services.selectionFile.empty())
        services.selectionFile = StudioSelection::file();
    if (services.moodFile.empty())
        services.moodFile = ChatMoodFeed::defaultPath();
    if (services.watcherFolder.empty())
        services.watcherFolder = Files::home() / ".havrelle";
    if (!services.wallNow) {
        services.wallNow = [] {
            // Seconds since the epoch with their fraction: 1500 ms after it is 1.5.
            return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        };
    }
    if (!services.buildServices)
        services.buildServices = &WorldBuild::Services::standard;
    if (services.photoFolder.empty())
        services.photoFolder = AppPaths::dataFolder() / "studio photos";
    if (!services.classes)
        services.classes = ClassSchedule::notThereYet();
    return services;
}

}

// Members are built in the order the class declares them, so m_services must come before the parts
// that take files and functions from it. Parts owned by the host may hold a plain this; callbacks
// that can run after its end hold a weak handle to m_self instead.
StudioHost::StudioHost(MainQueue& queue, Defaults& defaults, AppDelegate& app, const std::filesystem::path& root,
    std::optional<std::string> worldFolder, std::optional<std::string> avatarFolder, Services services)
    : m_queue(queue)
    , m_defaults(defaults)
    , m_app(app)
    , m_services(withDefaults(std::move(services)))
    , m_scans(queue, "studio library")
    , m_probes(queue, "studio setup")
    , m_library(queue, m_scans, root)
    , m_model(
          queue, defaults, m_library, *m_services.classes,
          [this](std::string_view prompt, std::vector<ReferenceImage> images) {
              return WorldBuild::Job::make(prompt, std::move(images), m_queue.now(), m_services.buildServices());
          },
          std::move(worldFolder), std::move(avatarFolder))
    , m_setup(queue, m_probes, SetupChecks::system([places = keyPlaces()] { return keyCheck(places); }))
    , m_mood(queue, m_services.moodFile)
    , m_tracking(queue, m_services.watcherFolder, m_services.wallNow)
    , m_self(std::make_shared<StudioHost*>(this))
{
    // Set only now, when all members exist, because applyWorld reaches several of them.
    m_model.onWorld = [this](const WallpaperWorld& world) { applyWorld(world); };
    // The planner may still ask for the key after the host has gone.
    m_model.hostedKey = [self = std::weak_ptr<StudioHost*>(m_self)] {
        auto host = self.lock();
        return host ? VoiceMood::providedKey((*host)->keyPlaces()) : StudioModel::programKey();
    };
    // A change may mean that a photo has left the model's list, so its file goes before the new
    // state is announced.
    m_model.onChange([this] {
        prunePhotos();
        stateChanged();
    });
    m_library.onChange([this] { stateChanged(); });
    m_setup.onChange([this] { stateChanged(); });
    m_mood.onChange([this] { stateChanged(); });
    m_tracking.onChange([this] { stateChanged(); });
    if (m_services.soundtrack) {
        // These settings exist only with a soundtrack, so the setters below take their absence to
        // mean that there is none.
        m_soundtrackSettings.emplace(*m_services.soundtrack);
        m_soundtrackSettings->onChange([this] { stateChanged(); });
    }
    // The listener outlives the host, so what it tells finds the host through a weak handle.
    if (m_services.voice) {
        m_services.voice->observe([self = std::weak_ptr<StudioHost*>(m_self)] {
            if (auto host = self.lock())
                (*host)->stateChanged();
        });
    }
    if (m_services.sorting)
        m_sortObserver = m_services.sorting->observe([this] { stateChanged(); });
    // Another copy (--organize) asks for a world by its id; anything else changes nothing.
    if (m_services.notes) {
        m_noteObserver = m_services.notes->observe(std::string(showWorldNote), [this](const Note& note) {
            if (!note.object)
                return;
            // An id that names no world gives nothing and the note is ignored.
            if (std::optional<WallpaperWorld> world = WallpaperWorld::fromId(*note.object))
                applyWorld(*world);
        });
    }
    // Photos left by an earlier run belong to no build.
    prunePhotos();
}

// The sorting and note services outlive the host and their observers hold a plain this, so both
// are taken off first.
StudioHost::~StudioHost()
{
    if (m_services.sorting)
        m_services.sorting->stopObserving(m_sortObserver);
    if (m_services.notes)
        m_services.notes->stopObserving(m_noteObserver);
    // The server's threads end before the parts its answers reach.
    m_server.reset();
}

std::vector<WallpaperWorld> StudioHost::worlds() const
{
    return WallpaperWorld::all(KestrowMap::available(BakedWorlds::shared()));
}

// Makes a world the one on the wallpaper. The model is set first, before the early return, so the
// page agrees with the choice even when nothing has to be reloaded.
void StudioHost::applyWorld(const WallpaperWorld& world)
{
    m_model.setWorld(world);
    // A generated world opened by the app covers the stored choice. Choosing the stored world
    // again must then still reload, which is why equality alone is not enough to return.
    bool folderWorldShown = m_app.world() && m_app.world()->generated;
    // Taken as a copy before setCurrent overwrites it, because the test below compares the old
    // world with the new one.
    const WallpaperWorld current = WallpaperWorld::current(m_defaults);
    if (world == current && !folderWorldShown)
        return;
    // Course folders sit on the campus map's buildings only while the map shows.
    if (current.kind() == WallpaperWorld::Kind::kestrowMap && world.kind() != WallpaperWorld::Kind::kestrowMap) {
        m_services.classes->returnToSide([](const std::vector<std::string>& lines) {
            for (const std::string& line : lines)
                Log::topic("organize", line);
        });
    }
    WallpaperWorld::setCurrent(m_defaults, world);
    if (folderWorldShown) {
        m_model.clearActiveWorld();
        // The saved selection loses its world but keeps the avatar; otherwise it would still name
        // the world just replaced.
        StudioSelection::save(m_services.selectionFile, { std::nullopt, m_model.activeAvatar() });
    }
    m_app.reloadScenes(folderWorldShown);
    stateChanged();
}

// Only generated worlds can go; an id that is no theme, or a theme of another layout, returns
// false with nothing changed.
bool StudioHost::deleteWorld(const std::string& id)
{
    std::optional<Theme> theme = Theme::fromRawValue(id);
    if (!theme || theme->spec.layout != WorldSpec::Layout::generated)
        return false;
    const Theme* shown = m_model.world().theme();
    // A world on show is replaced by the village before its files are removed, so the wallpaper is
    // not left on a deleted world.
    if (shown && shown->id() == id)
        m_model.selectWorld(WallpaperWorld::half(Theme::village()));
    WorldLibrary::remove(id);
    HalfWorlds::previews().forget(id);
    stateChanged();
    return true;
}

std::optional<std::string> StudioHost::address() const
{
    if (!m_server)
        return std::nullopt;
    return m_server->address();
}

// The first successful call starts the server and the readings; later calls only log the address
// and open it again. After a failed start m_server stays empty, so the next call tries once more.
void StudioHost::openStudio()
{
    if (!m_server) {
        auto started = LocalServer::start(m_queue, [this](LocalRequest request) {
            return StudioApi::answer(*this, std::move(request));
        });
        if (!started) {
            Log::line("Studio: " + started.error().message);
            return;
        }
        // The server is stored before the readings start, because stateChanged drops changes while
        // there is none.
        m_server = std::move(*started);
        // The Mood page's readings start with the page's first use and then follow their files.
        m_mood.start();
        m_tracking.start();
        m_server->onStreamsChanged([this](int streams) { streamsChanged(streams); });
        // Changes made before the server existed were not published, so the first state is sent
        // here directly.
        ++m_version;
        m_server->publish(m_version, StudioApi::state(*this).dump());
    }
    Log::line("Studio: " + m_server->address());
    if (m_services.open)
        m_services.open(m_server->address());
}

void StudioHost::togglePause()
{
    // The flag is flipped before the windows are told, since updatePause is given no value.
    WallpaperWindow::userPaused = !WallpaperWindow::userPaused;
    for (const auto& window : m_app.windows())
        window->updatePause();
    if (m_services.soundtrack)
        m_services.soundtrack->setPaused(WallpaperWindow::userPaused);
    // The flag is a plain shared variable without an observer, so the change is announced by hand.
    stateChanged();
}

void StudioHost::toggleSoundtrack()
{
    if (!m_services.soundtrack)
        return;
    m_services.soundtrack->setEnabled(!m_services.soundtrack->enabled());
    stateChanged();
}

bool StudioHost::setSoundtrack(bool on)
{
    if (!m_soundtrackSettings)
        return false;
    // The settings' own observer calls stateChanged, so it is not called here; setVolume relies on
    // the same observer.
    m_soundtrackSettings->setEnabled(on);
    return true;
}

bool StudioHost::setVolume(double volume)
{
    if (!m_soundtrackSettings)
        return false;
    m_soundtrackSettings->setVolume(volume);
    return true;
}

bool StudioHost::setListening(bool on)
{
    if (!m_services.voice)
        return false;
    // The observer set in the constructor announces the change.
    m_services.voice->setEnabled(on);
    return true;
}

// Returns none on success, otherwise a sentence for the page. The name is expected to be one of
// the studio's keys, which act has checked.
std::optional<std::string> StudioHost::storeKey(std::string_view name, std::string_view value)
{
    // Pasted keys often bring spaces or a line end along: "  abc\n" is checked and saved as "abc".
    std::string_view typed = Text::trimmingWhitespaceAndNewlines(value);
    if (std::optional<std::string> wrong = Keys::problem(typed))
        return "Couldn't save " + std::string(name) + ": " + *wrong;
    Result<void> saved = keyFile().save(name, typed);
    // Checked again even after a failed save, so the key's row tells what is really in place now.
    m_setup.check();
    stateChanged();
    if (!saved)
        return "Couldn't save " + std::string(name) + ": " + saved.error().message;
    return std::nullopt;
}

// Writes an upload under a name made here, never under the user's file name, which serves only for
// the message. A picture that could not be read is refused before the folder is touched.
Result<std::filesystem::path> StudioHost::keep(std::string_view prefix, std::string_view name, Result<PhotoUpload> photo)
{
    if (!photo)
        return photo.error();
    // The user's pictures are theirs alone, and a link in their folder leads nowhere.
    Result<OwnFolder> folder = OwnFolder::open(m_services.photoFolder);
    // With the counter at 4, the prefix "photo-" and the extension "png" give "photo-5.png". Both
    // prefixes share the counter, which moves on even when the write fails.
    std::string fileName = std::string(prefix) + std::to_string(++m_photosKept) + "." + std::string(photo->extension);
    Result<void> written = folder ? folder->writeNew(fileName, photo->bytes) : Result<void>(folder.error());
    if (!written)
        return Error { "Couldn't keep " + std::string(name) + ": " + written.error().message };
    // The path is built from the same folder that removeKept walks, so it compares equal to the
    // entry found there. Another spelling of the folder would make the file look unwanted.
    return m_services.photoFolder / fileName;
}

std::optional<std::string> StudioHost::addPhoto(std::string_view name, Result<PhotoUpload> photo)
{
    // The limit is tested before keep, so a photo too many leaves no file behind.
    if (m_model.worldImages().size() >= StudioModel::maxWorldImages) {
        // Still said when the photo is no picture at all.
        if (!photo)
            return photo.error().message;
        return std::string(name) + " was not added: a world is made from " + std::to_string(StudioModel::maxWorldImages)
            + " photos at most";
    }
    Result<std::filesystem::path> file = keep(photoPrefix, name, std::move(photo));
    if (!file)
        return file.error().message;
    // The file is written before the model lists it, and nothing may report a model change in
    // between: prunePhotos would remove a file not yet listed.
    m_model.addWorldImages({ *file });
    return std::nullopt;
}

std::optional<std::string> StudioHost::readSchedule(std::string_view name, Result<PhotoUpload> photo)
{
    // This also protects the picture being read, since the clearing below would remove it.
    if (m_model.readingSchedule())
        return "A schedule is being read already";
    Result<std::filesystem::path> file = keep(schedulePrefix, name, std::move(photo));
    if (!file)
        return file.error().message;
    // Only the newest schedule picture is kept.
    removeKept(m_services.photoFolder, schedulePrefix, [&](const std::filesystem::path& kept) { return kept == *file; });
    // An upload without a name is shown under the name of its kept file.
    m_model.readSchedule(*file, name.empty() ? file->filename().string() : std::string(name));
    return std::nullopt;
}

// The names are those the page sends and must match exactly; false stands for an unknown one or
// for a run without desktop sorting.
bool StudioHost::setErrand(std::string_view name, bool on)
{
    if (!m_services.sorting)
        return false;
    if (name == "allowed")
        m_services.sorting->setErrandsAllowed(on);
    else if (name == "autoSort")
        m_services.sorting->setAutoSort(on);
    else if (name == "manualErrands")
        m_services.sorting->setManualErrands(on);
    else
        return false;
    return true;
}

// Goes by the model's list alone, so a photo is dropped by taking it out of the list and its file
// follows with the model's next change. With an empty list all files with the photo prefix go.
void StudioHost::prunePhotos()
{
    const std::vector<std::filesystem::path>& listed = m_model.worldImages();
    removeKept(m_services.photoFolder, photoPrefix, [&](const std::filesystem::path& kept) { return std::ranges::find(listed, kept) != listed.end(); });
}

// Several changes in one turn make one new version.
void StudioHost::stateChanged()
{
    // A pending publish reads the state only when it runs, so it takes in later changes too: three
    // calls in one turn raise the version by 1.
    if (!m_server || m_publishPending)
        return;
    m_publishPending = true;
    m_queue.post([self = std::weak_ptr<StudioHost*>(m_self)] {
        // The task can run after the host has gone; the handle is then empty and nothing is
        // touched.
        auto host = self.lock();
        if (!host)
            return;
        StudioHost& me = **host;
        // Cleared before the state is built, so a change made from here on posts a publish of its
        // own.
        me.m_publishPending = false;
        if (!me.m_server)
            return;
        ++me.m_version;
        me.m_server->publish(me.m_version, StudioApi::state(me).dump());
    });
}

// A page that holds the event stream is an open studio window: the setup checks run meanwhile.
void StudioHost::streamsChanged(int streams)
{
    // With two windows opened and closed the count goes 1, 2, 1, 0, and only the 0 stops the
    // checks.
    if (streams > 0)
        m_setup.start();
    else
        m_setup.stop();
}

}
