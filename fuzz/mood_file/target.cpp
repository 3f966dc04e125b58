#include "core/World/ChatMoodFeed.h"
#include "fuzz/FuzzFolder.h"

#include <cstddef>
#include <cstdint>

// The mood file as another program leaves it, read by a new feed, whose first poll always reads.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto folder = dioravel::fuzz::folderOf(data, size, { "imessage_mood.json" });
    dioravel::ChatMoodFeed feed(folder / "imessage_mood.json");
    (void)feed.poll();
    return 0;
}
