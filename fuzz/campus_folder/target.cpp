#include "core/Campus/KestrowMap.h"
#include "fuzz/FuzzFolder.h"

#include <cstddef>
#include <cstdint>

// The campus folder's files as the map loads them: the buildings list, the picture and the sway
// mask, which is found in the picture when the folder has none that reads.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace dioravel;
    auto folder = fuzz::folderOf(data, size, { KestrowMap::buildingsName, KestrowMap::pictureName, KestrowMap::swayName });
    KestrowMap map = KestrowMap::load(folder);
    (void)map.building("harlow hall");
    (void)map.buildSwayMask();
    return 0;
}
