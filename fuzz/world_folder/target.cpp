#include "core/HalfWorld/Foundation/WorldFolder.h"
#include "fuzz/FuzzFolder.h"

#include <cstddef>
#include <cstdint>

// A folder of made worlds as the library lists it: up to four files, one of them a name the
// listing skips, within small limits so that skipping is reached too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto folder = dioravel::fuzz::folderOf(data, size, { "a.json", "b.json", "notes.txt", "c.json" }, { "notes.txt" });
    dioravel::WorldFolder worlds(folder, { 1 << 16, 1 << 17, 3 });
    for (const dioravel::WorldSpec& spec : worlds.saved())
        (void)dioravel::WorldFolder::encode(spec);
    return 0;
}
