#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "platform/files/JsonText.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

// A made-world file as the world library reads it; a spec that reads must also write.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto json = dioravel::JsonText::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!json)
        return 0;
    auto spec = dioravel::WorldSpec::fromJson(*json);
    if (spec)
        (void)spec->toJson().dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    return 0;
}
