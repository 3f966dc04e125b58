/*
 * Decodes the fuzz input as a side-view world's manifest and drops the result.
 */
#include "core/SideView/WorldManifest.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)dioravel::WorldSource::Manifest::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
