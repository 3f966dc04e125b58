#include "core/HalfWorld/Library/AssetLibrary.h"
#include "platform/files/JsonText.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

// An asset library's index or one manifest: the entries an index lists and the asset each
// describes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dioravel::Result<nlohmann::json> parsed = dioravel::JsonText::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed)
        return 0;
    (void)dioravel::LibraryAsset::fromJson(*parsed, "/library/x");
    if (const nlohmann::json* entries = dioravel::AssetLibrary::indexEntries(*parsed)) {
        for (const nlohmann::json& entry : *entries)
            (void)dioravel::LibraryAsset::fromJson(entry, "/library/y");
    }
    return 0;
}
