#include "core/App/WallpaperStart.h"

#include "platform/base/Log.h"
#include "platform/runloop/MainQueue.h"

#include <csignal>
#include <string>

namespace dioravel::WallpaperStart {

int run(MainQueue& queue, bool debugMode)
{
    SourceHandle interrupt = queue.onSignal(SIGINT, [&queue] { queue.quit(); });
    queue.post([debugMode] {
        Log::line(std::string("Dioravel running") + (debugMode ? " (debug)" : "") + ". Ctrl+C to stop.");
    });
    queue.run();
    interrupt.cancel();
    return 0;
}

}
