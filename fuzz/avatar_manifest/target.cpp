/*
 * Decodes the fuzz input as an avatar manifest and validates it only when the decoding gave one.
 */
#include "core/SideView/AvatarManifest.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto manifest = dioravel::AvatarManifest::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (manifest)
        (void)manifest->validate();
    return 0;
}
