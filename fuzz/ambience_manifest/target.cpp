#include "core/Primitives/JsonReader.h"
#include "core/SideView/Ambience/Ambience.h"
#include "core/SideView/AmbienceManifest.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

// The "ambience" block of a side-view world manifest, read as written and then as the ambience it
// describes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace dioravel;
    Result<nlohmann::json> block = parseJsonObject(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!block)
        return 0;
    JsonReader reader(*block);
    AmbienceManifest manifest = AmbienceManifest::read(reader);
    if (Result<AmbienceManifest> read = reader.finish(manifest))
        (void)Ambience(*read);
    return 0;
}
