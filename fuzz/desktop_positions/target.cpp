#include "fuzz/FuzzFolder.h"
#include "platform/desktop/DesktopPositions.h"

#include <cstddef>
#include <cstdint>

// desktop-positions.json as found at the start, then changed, which writes it back, and read
// again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto folder = dioravel::fuzz::folderOf(data, size, { "desktop-positions.json" });
    dioravel::DesktopPositions positions(folder / "desktop-positions.json");
    (void)positions.position("notes.txt");
    (void)positions.set("notes.txt", { 12.5, -3.5 });
    (void)positions.reload();
    return 0;
}
