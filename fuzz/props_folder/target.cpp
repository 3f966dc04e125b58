#include "core/HalfWorld/Library/AssetLibrary.h"
#include "core/HalfWorld/Library/PropsFolder.h"
#include "fuzz/FuzzFolder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// One prop's files in a world's props folder, read back as its art: the creature file, the
// measures and the picture, against an empty library so that nothing outside is read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace dioravel;
    constexpr std::string_view key = "meadow|well";
    static const std::string stem = CustomPropStore::file("", key).filename().string();
    auto folder = fuzz::folderOf(data, size, { stem + ".lib", stem + ".json", stem + ".png" });
    static const bool emptyLibrary = [&] {
        AssetLibrary::replaceShared(std::make_shared<AssetLibrary>(folder / "no-library"));
        return true;
    }();
    (void)emptyLibrary;
    (void)CustomPropStore::loadDisk(folder, key);
    return 0;
}
