#include "core/Studio/IMessageTracking.h"
#include "fuzz/FuzzFolder.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"

#include <cstddef>
#include <cstdint>

// The message watcher's switch file, which either side may write, read by the studio's view of it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace dioravel;
    static VirtualClock clock;
    static MainQueue queue(clock);
    auto folder = fuzz::folderOf(data, size, { IMessageTracking::switchName });
    IMessageTracking tracking(queue, folder, [] { return 0.0; });
    tracking.refresh();
    (void)tracking.enabled();
    return 0;
}
