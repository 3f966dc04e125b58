/*
 * Takes the command line through to an exit status, either by running one of the tool modes or by
 * building the wallpaper and running it. Each early stage can answer with a status, which ends the
 * run there; an empty answer lets the start go on. After that the lock, the display and the parts
 * are made as local objects and handed on as plain pointers, to the studio and through
 * DelegateServices to WallpaperStart::run(). The order of the declarations is therefore a lifetime
 * rule, since locals are destroyed in reverse order. A snapshot run takes the same path with
 * several parts left null.
 */
#include "core/App/Program.h"
#include "core/App/Run/AppDelegate.h"
#include "core/App/Run/LaunchOptions.h"
#include "core/App/Run/OwnDesktop.h"
#include "core/App/Run/RunFlags.h"
#include "core/App/Run/VoiceWiring.h"
#include "core/App/Run/WallpaperStart.h"
#include "core/App/Scenes/CampusScenes.h"
#include "core/App/Scenes/HalfWorldScenes.h"
#include "core/App/Scenes/LakeScenes.h"
#include "core/App/Scenes/SideViewScenes.h"
#include "core/App/Settings/AppPaths.h"
#include "core/App/Settings/Arguments.h"
#include "core/App/Studio/OpenAddress.h"
#include "core/App/Studio/StudioLauncher.h"
#include "core/App/Sync/DesktopPictureKeeper.h"
#include "core/App/Sync/WallpaperSnapshot.h"
#include "core/App/Tools/OneWallpaper.h"
#include "core/App/Tools/ToolModes.h"
#include "core/App/Tools/ToolServices.h"
#include "core/Errands/DesktopSortSettings.h"
#include "core/HalfWorld/Worlds/HalfWorlds.h"
#include "core/Sound/MoodSoundtrack.h"
#include "core/Voice/VoiceMoodController.h"
#include "core/World/ChatMoodFeed.h"
#include "platform/backdrop/DesktopPictureStores.h"
#include "platform/base/CommandLine.h"
#include "platform/base/LargeBuffers.h"
#include "platform/base/Log.h"
#include "platform/desktop/DesktopFolder.h"
#include "platform/display/Display.h"
#include "platform/files/Defaults.h"
#include "platform/notify/NoteCentre.h"
#include "platform/notify/NoteFolder.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/SerialQueue.h"
#include "platform/runloop/WorkerPool.h"

namespace dioravel {

namespace {

// The number in an entry is how many values follow the option: --soundtrack-render has 3, for the
// mood, the seconds and the output file. The entries with true are the two whose value the usage
// text puts in brackets. Text and table are separate, so a new option has to be entered in both.
const CommandLine commandLine("dioravel-core",
    "[--world <folder>] [--avatar <folder>] [--mood calm|happy|sad|icy] [--clock HH:MM] [--studio] [--autostart]"
    " [--debug] [--errands] [--fish] [--no-sort] [--sync-wallpaper] [--voice-test <sentence>] [--snapshot <out.png>]\n"
    "--export <folder>|<out.png> [--world <folder>] [--avatar <folder>]\n"
    "--soundtrack-render <mood> <seconds> <out.wav>\n"
    "--quit-all | --ask-accessibility | --render-previews | --return-folders | --organize [schedule image] | --errand-probe [theme]",
    { { "--world", 1 }, { "--avatar", 1 }, { "--mood", 1 }, { "--clock", 1 }, { "--studio" }, { "--autostart" },
        { "--debug" }, { "--errands" }, { "--fish" }, { "--no-sort" }, { "--sync-wallpaper" }, { "--voice-test", 1 },
        { "--snapshot", 1 }, { "--export", 1 }, { "--soundtrack-render", 3 }, { "--quit-all" }, { "--ask-accessibility" },
        { "--render-previews" }, { "--return-folders" }, { "--organize", 1, true }, { "--errand-probe", 1, true } });

}

int Program::run(int argc, char** argv)
{
    LargeBuffers::mapApart();
    Log::setLineBuffered();
    const Arguments arguments(argc, argv);
    // Answered before anything is read or moved: asking for help changes nothing.
    if (auto status = commandLine.answer(arguments.list()))
        return *status;
    AppPaths::bootstrap();
    HalfWorlds::install();

    ToolServices services = ToolServices::system(arguments);
    if (auto status = ToolModes::runBeforeConsent(arguments, services))
        return *status;
    // Stands between the two groups of tool modes: a mode answered by runBeforeConsent() never
    // gets here, while those in runAfterFlags() come after this step unless skipsConsent() exempts
    // them.
    if (!ToolModes::skipsConsent(arguments)) {
        if (auto status = services.becomeResponsible())
            return *status;
    }
    const RunFlags flags = RunFlags::read(arguments, RunFlagSources::system(arguments.ownExecutable()));
    // Set before the remaining tool modes run, so that their messages follow the debug flag too.
    Log::setDebug(flags.debugMode);
    if (auto status = ToolModes::runAfterFlags(arguments, flags, services))
        return *status;

    // Checked ahead of the claim below, so a run that fails here ends with 1 without having taken
    // the wallpaper lock.
    if (auto missing = WallpaperStart::missingScreens()) {
        Log::line(*missing);
        return 1;
    }
    LaunchOptions options = LaunchOptions::read(arguments, flags);
    MainQueue& queue = MainQueue::shared();
    // One wallpaper per display: a later start hands over to the running one. A snapshot is no
    // wallpaper start, and it hears no notes.
    std::optional<CopyLock> onlyWallpaper;
    std::unique_ptr<NoteCentre> notes;
    if (!options.snapshot) {
        // An exit status in the answer means that this process is not to show a wallpaper, and it
        // becomes the status of the run. Otherwise the lock moves into onlyWallpaper, which is
        // declared outside this block so that it is held until run() returns.
        OneWallpaper::Start start = OneWallpaper::claim(NoteFolder::standard(), OtherWallpapers::currentSeat(), !flags.autostart);
        if (start.exitStatus)
            return *start.exitStatus;
        onlyWallpaper = std::move(start.lock);
        // Listening before anything slow, so that a start that hands over is heard soon.
        if (auto listening = NoteCentre::listen(queue, NoteFolder::standard()))
            notes = std::move(*listening);
        else
            Log::topic("notes", "not listening: " + listening.error().message);
    }
    std::unique_ptr<Display> display = Display::open(queue);
    if (!display)
        return 1;
    const Defaults& defaults = Defaults::shared();
    auto sideView = SideViewScenes::maker(
        SideViewScenes::settings(flags.mood, flags.clockHour, defaults, display.get()));
    DelegateServices delegateServices;
    // The stores are asked only in a run that syncs: any other run leaves them alone.
    SerialQueue syncQueue(queue, "wallpaper sync");
    // Made in every run, so that the wiring below is the same with and without the sync; without
    // it the keeper merely gets empty stores and no root picture.
    auto keeper = std::make_shared<DesktopPictureKeeper>(AppPaths::dataFolder() / "snapshots",
        flags.syncWallpaperMode ? DesktopPictureStores::present() : DesktopPictureKeeper::Stores(),
        flags.syncWallpaperMode ? RootPicture::open(AppPaths::dataFolder() / "snapshots" / "root-picture.png") : nullptr);
    // The sync gets its queue as two callables, one that submits a job and one that waits until
    // the queue is idle. Both refer to the local syncQueue.
    auto wallpaperSync = std::make_shared<WallpaperSnapshot>(
        queue, keeper,
        [&syncQueue](std::function<void()> job) { syncQueue.submit(std::move(job)); }, [&syncQueue] { syncQueue.waitIdle(); });
    wallpaperSync->edidOf = [&display = *display](const Screen& screen) { return display.edid(screen); };
    delegateServices.sync = wallpaperSync.get();
    // The handler shares ownership of the sync object, so the object stays alive for as long as
    // the display keeps the handler.
    display->onWorkspaceChanged([wallpaperSync] { wallpaperSync->writeAll("space change"); });
    // A snapshot makes no sound.
    MoodSoundtrack* soundtrack = nullptr;
    // A snapshot shows the wallpaper alone and moves no file.
    std::optional<OwnDesktop> desktop;
    DesktopSortSettings* errandSwitches = nullptr;
    if (!options.snapshot) {
        DesktopSortSettings& sortSettings = DesktopSortSettings::shared();
        errandSwitches = &sortSettings;
        // Done before the Desktop is made from these settings, so it starts out with the switch
        // already off.
        if (flags.autoSortOffThisRun)
            sortSettings.turnAutoSortOffThisRun();
        // Without a Desktop folder the run goes on: desktop stays empty, the delegate gets a null
        // pointer for it, and the reason is logged.
        if (Result<DesktopFolder> folder = DesktopFolder::locate()) {
            desktop.emplace(*display, queue, WorkerPool::shared(), sortSettings, std::move(*folder));
            delegateServices.desktop = &*desktop;
        } else {
            Log::topic("desktop", folder.error().message);
        }
        soundtrack = &MoodSoundtrack::shared();
    }
    // Outlives the listener that tells it.
    VoiceWeather voiceWeather;
    // Made before the studio, which shows it and must go first.
    VoiceMoodController voice(queue, WorkerPool::shared(), VoiceDevices::system(VoiceWiring::canRequest), OllamaMood::endpoint(),
        ChatMoodFeed::defaultPath());
    VoiceWiring voiceWiring(voice, voiceWeather);
    delegateServices.voice = &voiceWiring;
    StudioLauncher::Parts studioParts;
    studioParts.host.open = OpenAddress::withDesktop;
    // In a snapshot run soundtrack, errandSwitches and notes are all null at this point. Notes are
    // also null when listening failed, and the Desktop is null when its folder was not found.
    studioParts.host.soundtrack = soundtrack;
    studioParts.host.voice = &voice;
    studioParts.host.sorting = errandSwitches;
    studioParts.host.notes = notes.get();
    studioParts.worldFolder = flags.startWorldFolder;
    studioParts.avatarFolder = flags.startAvatarFolder;
    studioParts.desktop = desktop ? &*desktop : nullptr;
    // A snapshot run puts no icon in the tray.
    if (!options.snapshot)
        studioParts.tray = StudioTray::Services { services.otherWallpapers, services.terminate, services.wallpapersElsewhere };
    StudioLauncher studio(queue, *display, Defaults::shared(), std::move(studioParts));
    delegateServices.studio = &studio;
    // A later start on this display asks for the studio, perhaps before the studio host is made.
    if (notes)
        notes->observe(std::string(OneWallpaper::openStudioNote), [&studio](const Note&) { studio.open(); });
    // The services point at locals of this function, which is sound only because run() is finished
    // before they go out of scope. From here on options, sideView and delegateServices are moved
    // from, so whatever depends on options.snapshot has to be decided above. The same clockHour
    // goes to the side view and to the three makers here, so one --clock value holds in whichever
    // world is shown.
    return WallpaperStart::run(queue, *display, defaults, std::move(options), std::move(sideView),
        std::move(delegateServices), HalfWorldScenes::maker(defaults, HalfWorlds::plugins(), flags.clockHour, soundtrack),
        LakeScenes::maker(defaults, flags.clockHour), CampusScenes::maker(defaults, flags.clockHour));
}

}
