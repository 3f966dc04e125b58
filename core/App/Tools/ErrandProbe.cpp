/*
 * Measures how far the avatar strays off the screen and whether its errand walks arrive, by
 * stepping each chosen theme's scene through simulated frames. run() prints the trust line and
 * calls probe() for each theme, which warms the scene up, lets it wander, sends it to four targets
 * and then home. A single `time` runs through all these phases, and runUntil() advances it by
 * reference, so the scene's time does not go back.
 */
#include "core/App/Tools/ErrandProbe.h"

#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Scene/HalfWorldWallpaper.h"
#include "core/HalfWorld/Worlds/HalfWorlds.h"
#include "core/SideView/AvatarSource.h"
#include "platform/display/View.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <unistd.h>

namespace dioravel::ErrandProbe {

namespace {

// At 30 frames a second the counts below are a third of a second of warm-up, 90 s of wandering and
// at most 30 s for one walk.
constexpr double frame = 1.0 / 30;
constexpr int warmUpFrames = 10;
constexpr int wanderFrames = 2700;
constexpr int walkFrames = 900;
// In points: a walk that ends farther than this from its target gets the extra note about the
// runner.
constexpr double bridgeBeyond = 40;

// Cuts toward zero instead of rounding: 12.9 gives "12" and -0.5 gives "0".
std::string whole(double value) { return std::to_string(std::int64_t(value)); }

std::string executable(pid_t pid)
{
    char buffer[4096];
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    // readlink() adds no terminating zero, so the text is built from the length. A path longer
    // than 4095 bytes is cut, and a link that cannot be read gives "?".
    ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    return length < 0 ? "?" : std::string(buffer, std::size_t(length));
}

std::string text(Point p) { return "(" + number(p.x) + ", " + number(p.y) + ")"; }
std::string text(Size s) { return "(" + number(s.width) + ", " + number(s.height) + ")"; }
std::string text(const Rect& r)
{
    return "(" + number(r.x) + ", " + number(r.y) + ", " + number(r.width) + ", " + number(r.height) + ")";
}

// The distance past the edge crossed farthest, negative while inside. In a frame from (0, 0) to
// (100, 100), the point (110, 50) gives 10 and (50, 50) gives -50. Beyond a corner it is the
// larger of the two overshoots, not the diagonal.
double offScreen(Point p, const Rect& frame)
{
    return std::max({ frame.minX() - p.x, p.x - frame.maxX(), frame.minY() - p.y, p.y - frame.maxY() });
}

struct Target {
    const char* name;
    Point point;
};

// Steps the scene one frame after another until `done` or `limit` frames; the frames run.
int runUntil(HalfWorldScene& scene, double& time, const bool& done, const std::function<void()>& measure)
{
    int frames = 0;
    // `done` refers to the flag that the walk's callback sets, so it is read afresh each frame. A
    // return of 900 alone does not mean a timeout, as the walk may finish on the last frame;
    // callers test the flag.
    while (!done && frames < walkFrames) {
        time += frame;
        scene.update(time);
        ++frames;
        if (measure)
            measure();
    }
    return frames;
}

void probe(const Theme& theme, const Screen& screen, const AvatarSet& avatar, const Print& print)
{
    VirtualClock clock;
    MainQueue queue(clock);
    const Rect& f = screen.frame;
    View view({ f.width, f.height }, screen.backingScaleFactor, queue);
    ScreenGeometry geometry { screen.frame, screen.visibleFrame, screen.backingScaleFactor };
    HalfWorldSettings settings;
    settings.plugins = HalfWorlds::plugins();
    std::shared_ptr<HalfWorldScene> scene = HalfWorldWallpaper::make(geometry, { f.width, f.height }, avatar, theme, std::move(settings));
    view.presentScene(scene);
    double time = 1;
    for (int i = 0; i < warmUpFrames; ++i) {
        time = 1 + double(i) / 30;
        scene->update(time);
    }
    time = 1 + double(warmUpFrames) / 30;
    // Starts at zero, so an avatar that stays on the screen is reported as 0 and not as a negative
    // distance.
    double worst = 0;
    for (int i = 0; i < wanderFrames; ++i) {
        scene->update(time);
        worst = std::max(worst, offScreen(scene->avatarScreenPoint(), f));
        time += frame;
    }
    // Takes back the step added after the last update. runUntil() adds a frame before it updates,
    // so without this the first walk would begin with a jump of two frames.
    time -= frame;
    const std::string id = theme.id();
    print("probe " + id + ": 90 s wander, worst off-screen " + whole(worst) + " pt");
    auto bounds = scene->autopilot().walkBounds(false);
    print("probe " + id + ": screen " + text(f) + " ppp " + number(scene->sceneCamera().pointsPerPixel) + " size "
        + text(scene->size) + " cam " + text(scene->sceneCamera().node->position) + " bounds "
        + (bounds ? text(*bounds) : std::string("nil")) + " feet " + text(scene->avatarScreenPoint()));

    scene->beginErrand();
    // On a 1920 by 1080 frame at the origin these are (1860, 990), (960, 540), (120, 120) and
    // (1820, 540).
    const Target targets[] {
        { "top-right icons", { f.maxX() - 60, f.maxY() - 90 } },
        { "centre", { f.midX(), f.midY() } },
        { "bottom-left", { f.minX() + 120, f.minY() + 120 } },
        { "right middle", { f.maxX() - 100, f.midY() } },
    };
    // Each walk sets out from where the last one ended, so the order of the targets affects the
    // frame counts.
    for (const Target& target : targets) {
        // Shared with the callback, so a walk that times out here and finishes during a later one
        // still writes to a living flag.
        auto arrived = std::make_shared<bool>(false);
        scene->errandWalk(target.point, false, true, [arrived] { *arrived = true; });
        double targetWorst = 0;
        int frames = runUntil(*scene, time, *arrived,
            [&] { targetWorst = std::max(targetWorst, std::max(0.0, offScreen(scene->avatarScreenPoint(), f))); });
        Point feet = scene->avatarScreenPoint();
        // Measured from the feet after arrival and timeout alike, so a timed-out walk still shows
        // how near it came.
        double d = std::hypot(feet.x - target.point.x, feet.y - target.point.y);
        std::string line = "  " + std::string(target.name) + " " + text(target.point) + ": "
            + (*arrived ? "arrived" : "TIMEOUT") + " in " + std::to_string(frames) + " frames at (" + whole(feet.x)
            + ", " + whole(feet.y) + "), " + whole(d) + " pt from target, worst off-screen " + whole(targetWorst) + " pt";
        if (d > bridgeBeyond)
            line += "; the runner bridges the last " + whole(d) + " pt straight";
        print(line);
    }
    auto home = std::make_shared<bool>(false);
    scene->walkErrandHome(true, [home] { *home = true; });
    // The empty function means nothing is measured on the way home.
    int frames = runUntil(*scene, time, *home, {});
    print(std::string("  home: ") + (*home ? "arrived" : "TIMEOUT") + " in " + std::to_string(frames) + " frames");
    scene->endErrand();
    view.presentScene(nullptr);
}

}

std::string number(double value)
{
    // Plain decimals, never an exponent: the shortest fixed form that reads back, which for the
    // largest doubles runs to 309 digits.
    char buffer[400];
    // to_chars() writes no terminating zero, so the string stops at `end`.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string written(buffer, error == std::errc() ? end : buffer);
    // Whole numbers gain ".0", so 3 reads "3.0" while 0.5 stays. The letters catch "inf" and
    // "nan", which must not get a decimal part.
    if (written.find_first_of(".eni") == std::string::npos)
        written += ".0";
    return written;
}

std::string trustLine(bool errandsAllowed)
{
    const pid_t pid = ::getpid();
    const pid_t parent = ::getppid();
    // No process here is responsible for another's permissions; the user's consent is a setting.
    return "probe trust: pid " + std::to_string(pid) + " " + executable(pid) + ", parent " + std::to_string(parent) + " "
        + executable(parent) + ", responsible -1 unknown, errands allowed " + (errandsAllowed ? "true" : "false");
}

void run(const std::optional<std::filesystem::path>& avatarFolder, const std::optional<std::string>& filter,
    const std::optional<Screen>& screen, bool errandsAllowed, const Print& print)
{
    // Printed before the screen is checked, so it appears even when there is nothing to probe.
    print(trustLine(errandsAllowed));
    if (!screen) {
        print("probe: no screen");
        return;
    }
    AvatarSet avatar = AvatarSource::load(avatarFolder);
    // A filter that starts with "--" is taken as another option, not a theme name, and selects
    // every theme. Otherwise it matches anywhere in an id.
    const bool everything = !filter || filter->starts_with("--");
    for (const Theme& theme : Theme::allCases()) {
        if (!everything && theme.id().find(*filter) == std::string::npos)
            continue;
        probe(theme, *screen, avatar, print);
    }
}

}
