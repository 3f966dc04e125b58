#include "core/App/Run/WallpaperStart.h"

#include "core/App/Run/AppDelegate.h"
#include "platform/base/RunConfig.h"
#include "platform/display/headless/HeadlessScreens.h"
#include "platform/runloop/MainQueue.h"

#include <csignal>
#include <cstdlib>
#include <vector>

namespace dioravel::WallpaperStart {

const int endingSignals[3] = { SIGINT, SIGTERM, SIGHUP };

std::optional<std::string> missingScreens()
{
    auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    const auto& screens = RunConfig::current().screens;
    if (isSet("WAYLAND_DISPLAY") || isSet("DISPLAY") || (screens && !screens->empty()))
        return std::nullopt;
    return std::string("No display was found: neither WAYLAND_DISPLAY nor DISPLAY is set. To draw off screen, name the screens in ")
        + HeadlessScreens::variable + ", for example " + HeadlessScreens::variable + "=1440x900@2.";
}

int run(MainQueue& queue, Display& display, const Defaults& defaults, LaunchOptions options,
    SceneRule::SideViewMaker sideView, DelegateServices services, SceneRule::HalfWorldMaker halfWorld,
    SceneRule::LakeMaker lake, SceneRule::PaintedMaker kestrowMap)
{
    AppDelegate delegate(display, queue, defaults, std::move(options), std::move(services), std::move(sideView),
        std::move(halfWorld), std::move(lake), std::move(kestrowMap));
    // Ctrl+C, a termination (--quit-all sends one) and the end of the session all end the run in
    // order, so the user's desktop pictures are put back.
    std::vector<SourceHandle> endings;
    for (int signo : endingSignals)
        endings.push_back(queue.onSignal(signo, [&delegate] { delegate.interrupt(); }));
    queue.post([&delegate] { delegate.applicationDidFinishLaunching(); });
    queue.run();
    // Shutting down already: another signal, pending or yet to come, must not end the process with
    // the signal's status while the windows and the display are taken down.
    for (int signo : endingSignals)
        std::signal(signo, SIG_IGN);
    for (SourceHandle& ending : endings)
        ending.cancel();
    return delegate.exitStatus().value_or(0);
}

}
