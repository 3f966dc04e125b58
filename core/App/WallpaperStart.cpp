#include "core/App/WallpaperStart.h"

#include "core/App/AppDelegate.h"
#include "platform/runloop/MainQueue.h"

#include <csignal>

namespace dioravel::WallpaperStart {

int run(MainQueue& queue, Display& display, const Defaults& defaults, LaunchOptions options,
    SceneRule::SideViewMaker sideView, DelegateServices services, SceneRule::HalfWorldMaker halfWorld)
{
    AppDelegate delegate(display, queue, defaults, std::move(options), std::move(services), std::move(sideView),
        std::move(halfWorld));
    SourceHandle interrupt = queue.onSignal(SIGINT, [&delegate] { delegate.interrupt(); });
    queue.post([&delegate] { delegate.applicationDidFinishLaunching(); });
    queue.run();
    // Shutting down already: another Ctrl+C, pending or yet to come, must not end the process with
    // the signal's status while the windows and the display are taken down.
    std::signal(SIGINT, SIG_IGN);
    interrupt.cancel();
    return delegate.exitStatus().value_or(0);
}

}
