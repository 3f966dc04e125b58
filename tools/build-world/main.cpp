// Development tool: one world build from a sentence (and photos), headless. Prints each caption
// with its seconds, writes every preview frame as a PNG, saves the world to the library of made
// worlds (HAVRELLE_WORLDS2D) and reads it back. HAVRELLE_OFFLINE builds without the planner.
// A 30 Hz tick on the main queue stands for the wallpaper's frames: the tool counts the ticks the
// build's main-thread work made late enough to miss, and the most CPU the main thread spent
// between two ticks (the gaps also hold what a loaded machine adds). With --wallpaper the village
// is shown on the first screen (an X display when DISPLAY is set) for 3 s, then the build starts
// beside it, and the frames the wallpaper showed in each span are counted, with the longest gap
// between two of them and the main thread's CPU in that gap; once the build is done the wallpaper
// switches to the new world as the program does (its scene prepared and its first frame drawn on
// the worker pool, then swapped in), and the ticks and frames of the switch are counted apart.
// --first-frame-here leaves the new world's first frame to the main thread, to compare with.
//   build-world "<sentence>" [photo ...] [--frames DIR] [--wallpaper [--first-frame-here]]

#include "core/HalfWorld/Foundation/WorldFolder.h"
#include "core/HalfWorld/Foundation/WorldLibrary.h"
#include "core/HalfWorld/Library/CustomPropHook.h"
#include "core/HalfWorld/Scene/HalfWorldWallpaper.h"
#include "core/HalfWorld/WorldBuild/WorldBuildJob.h"
#include "core/HalfWorld/Worlds/HalfWorlds.h"
#include "core/SideView/AvatarSource.h"
#include "platform/base/CommandLine.h"
#include "platform/base/Log.h"
#include "platform/display/Display.h"
#include "platform/display/Window.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace dioravel;

namespace {

// CPU time of the calling thread.
double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

std::string milliseconds(double value) { return std::to_string(int(std::lround(value * 1000))) + " ms"; }

std::string seconds(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%6.2fs", value);
    return text;
}

std::string loadAverage()
{
    double load[3] = {};
    if (getloadavg(load, 3) != 3)
        return "unknown";
    char text[48];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

// The wallpaper's frames in one span: the longest gap between two it showed, and the CPU the main
// thread spent in that gap.
struct FrameGaps {
    double lastAt = -1;
    double lastCpu = 0;
    double longest = 0;
    double cpuInLongest = 0;

    void shown(double at, double cpu)
    {
        if (lastAt >= 0 && at - lastAt > longest) {
            longest = at - lastAt;
            cpuInLongest = cpu - lastCpu;
        }
        lastAt = at;
        lastCpu = cpu;
    }
    // A new span starts at the last frame.
    void restart() { longest = cpuInLongest = 0; }
};

}

static const dioravel::CommandLine commandLine("build-world", "\"<sentence>\" [photo ...] [--frames DIR] [--wallpaper [--first-frame-here]]", { { "--frames", 1 }, { "--wallpaper" }, { "--first-frame-here" } });

int main(int argc, char** argv)
{
    if (auto status = commandLine.answer(argc, argv))
        return *status;
    Log::setLineBuffered();
    std::string sentence;
    std::vector<ReferenceImage> photos;
    std::filesystem::path frames;
    bool wallpaper = false;
    bool firstFrameHere = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--wallpaper") {
            wallpaper = true;
        } else if (argument == "--first-frame-here") {
            firstFrameHere = true;
        } else if (argument == "--frames" && i + 1 < argc) {
            frames = argv[++i];
        } else if (sentence.empty() && i == 1) {
            sentence = argument;
        } else if (auto photo = ReferenceImage::fromFile(argument)) {
            photos.push_back(std::move(*photo));
        } else {
            Log::line("build-world: " + argument + " is no picture that reads");
            return 1;
        }
    }
    if (argc < 2) {
        commandLine.printUsage();
        return 1;
    }
    HalfWorlds::install();
    CustomPropHook::installDefault(); // custom props are drawn as the program draws them
    if (!frames.empty())
        std::filesystem::create_directories(frames);

    MainQueue& queue = MainQueue::shared();
    // The wallpaper beside the build, as the program shows it.
    std::unique_ptr<Display> display;
    std::unique_ptr<Window> window;
    if (wallpaper) {
        display = Display::open(queue);
        if (!display)
            return 1; // the display has said why
        const Screen screen = display->screens().front();
        window = display->makeWindow(screen);
        const ScreenGeometry geometry { screen.frame, screen.visibleFrame, screen.backingScaleFactor };
        HalfWorldSettings settings;
        settings.plugins = HalfWorlds::plugins();
        auto scene = HalfWorldWallpaper::make(geometry, { screen.frame.width, screen.frame.height }, AvatarSource::placeholder(), Theme::village(), std::move(settings));
        const int zoom = std::max(1, int(std::lround(scene->sceneCamera().pointsPerPixel * screen.backingScaleFactor)));
        window->view().presentScene(scene, zoom);
        window->orderFront();
    }

    std::shared_ptr<WorldBuild::Job> build;
    std::optional<WorldBuild::Finished> finished;
    // Written once the build is over: encoding them on the main queue would count as the build's.
    std::vector<WorldBuild::Frame> shownFrames;
    constexpr double tickTime = 1.0 / 30;
    double lastTick = 0;
    double worstGap = 0;
    double lastTickCpu = 0;
    double worstBusy = 0;
    int missed = 0;
    int ticks = 0;
    SourceHandle tick;
    double cpuBefore = 0;
    std::uint64_t framesAlone = 0;
    // The build's tick figures, kept when the switch starts counting its own.
    std::string buildTicks;
    std::uint64_t framesBuild = 0;
    double switchStart = 0;
    double preparedAfter = 0;
    FrameGaps frameGaps;
    SourceHandle frameWatch;
    std::function<void()> watchFrames = [&] {
        frameGaps.shown(queue.now(), threadSeconds());
        frameWatch = queue.onNextFrame(watchFrames);
    };
    auto tickLine = [&](const std::string& span, double mainCpu) {
        std::string line = span + " ticks: " + std::to_string(ticks) + ", missed " + std::to_string(missed) + ", longest gap "
            + milliseconds(worstGap) + "; main-thread CPU " + seconds(mainCpu) + ", at most " + milliseconds(worstBusy) + " between two ticks";
        if (window)
            line += "; wallpaper frames: longest gap " + milliseconds(frameGaps.longest) + ", main-thread CPU in it "
                + milliseconds(frameGaps.cpuInLongest);
        return line;
    };
    auto switchWorld = [&](const Theme& theme) {
        buildTicks = tickLine("build", threadSeconds() - cpuBefore);
        framesBuild = window->view().frameCount() - framesAlone;
        ticks = missed = 0;
        worstGap = worstBusy = 0;
        frameGaps.restart();
        cpuBefore = threadSeconds();
        switchStart = queue.now();
        const Screen screen = window->screen();
        const ScreenGeometry geometry { screen.frame, screen.visibleFrame, screen.backingScaleFactor };
        HalfWorldSettings settings;
        settings.plugins = HalfWorlds::plugins();
        auto scene = HalfWorldWallpaper::make(geometry, { screen.frame.width, screen.frame.height }, AvatarSource::placeholder(), theme, std::move(settings));
        const int zoom = std::max(1, int(std::lround(scene->sceneCamera().pointsPerPixel * screen.backingScaleFactor)));
        WorkerPool::shared().submit([scene, shape = window->view().frameShape(zoom), firstFrameHere] {
            scene->prepare();
            return firstFrameHere ? nullptr : View::drawAhead(*scene, shape); }, [&, scene, zoom](std::unique_ptr<Renderer> drawn) {
            window->view().presentScene(scene, zoom, std::move(drawn));
            preparedAfter = queue.now() - switchStart;
            // The new world's first second counts with the switch.
            queue.after(1.0, [&] { queue.quit(); }); });
    };
    auto begin = [&] {
        build = WorldBuild::Job::make(sentence, std::move(photos), queue.now(), WorldBuild::Services::standard());
        build->log = [&](const std::string& line) { Log::line("        " + line); };
        build->onFrame = [&](const WorldBuild::Frame& shown) {
            Log::line(seconds(shown.seconds) + " [" + std::string(WorldBuild::rawValue(shown.stage)) + "] " + shown.caption);
            if (!frames.empty() && shown.image)
                shownFrames.push_back(shown);
        };
        build->onDone = [&](const WorldBuild::Finished& done) {
            finished = done;
            if (window)
                switchWorld(Theme { done.spec });
            else
                queue.quit();
        };
        lastTick = queue.now();
        lastTickCpu = threadSeconds();
        tick = queue.every(tickTime, [&] {
            const double gap = queue.now() - lastTick;
            lastTick = queue.now();
            // The main thread's own work between two ticks, whatever else the machine is doing.
            const double cpu = threadSeconds();
            worstBusy = std::max(worstBusy, cpu - lastTickCpu);
            lastTickCpu = cpu;
            worstGap = std::max(worstGap, gap);
            missed += gap > 1.5 * tickTime ? int(gap / tickTime + 0.5) - 1 : 0;
            ++ticks;
        });
        if (window) {
            framesAlone = window->view().frameCount();
            watchFrames();
        }
        cpuBefore = threadSeconds();
        build->start();
    };
    constexpr double alone = 3;
    if (window)
        queue.after(alone, begin);
    else
        begin();
    queue.run();
    tick.cancel();
    frameWatch.cancel();
    const double mainCpu = threadSeconds() - cpuBefore;
    for (std::size_t i = 0; i < shownFrames.size(); ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%02zu-%s.png", i, std::string(WorldBuild::rawValue(shownFrames[i].stage)).c_str());
        if (Result<void> written = ImageIO::writePng(frames / name, *shownFrames[i].image); !written)
            Log::line("build-world: " + written.error().message);
    }
    if (window) {
        const std::uint64_t framesSwitch = window->view().frameCount() - framesAlone - framesBuild;
        Log::line("wallpaper frames: " + std::to_string(framesAlone) + " alone (until " + seconds(alone) + "), " + std::to_string(framesBuild)
            + " in the " + seconds(switchStart - build->started()) + " of the build, " + std::to_string(framesSwitch) + " in the "
            + seconds(queue.now() - switchStart) + " of the switch");
    }

    const WorldBuild::Marks& marks = build->marks();
    auto mark = [](const std::optional<double>& value) { return value ? seconds(*value) : std::string("     -"); };
    Log::line("marks: sketch " + mark(marks.sketch) + "  first row " + mark(marks.firstRow) + "  map " + mark(marks.mapDone) + "  props "
        + mark(marks.props) + "  customs " + mark(marks.customs) + "  done " + mark(marks.done));
    if (buildTicks.empty()) {
        Log::line(tickLine("build", mainCpu));
    } else {
        Log::line(buildTicks);
        Log::line("switch: the new world shown after " + milliseconds(preparedAfter) + "; " + tickLine("switch", mainCpu));
    }
    Log::line("load average: " + loadAverage());
    Log::line("source: " + finished->source + "; grounds painted: " + std::to_string(build->groundsPainted()));
    if (finished->saveError) {
        Log::line(finished->spec.name + " " + *finished->saveError);
        return 2;
    }
    WorldFolder folder(WorldLibrary::folder());
    for (const WorldSpec& saved : folder.saved()) {
        if (saved.id == finished->spec.id) {
            Log::line("saved and read back: " + (WorldLibrary::folder() / (saved.id + ".json")).string());
            return saved == finished->spec ? 0 : 3;
        }
    }
    Log::line("build-world: " + finished->spec.id + " is not in " + WorldLibrary::folder().string());
    return 3;
}
