#include "core/Campus/ScheduleReply.h"
#include "fuzz/FuzzFolder.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// A whole answer of the hosted model service to a schedule request, read as an answer and as an
// error page, against a campus of two buildings.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace dioravel;
    static const KestrowMap map = [] {
        constexpr std::string_view buildings = R"({"image": [400, 300], "buildings": [
            {"name": "Harlow Hall", "x": 100, "y": 100, "w": 40, "h": 30},
            {"name": "Ashcombe Library", "x": 300, "y": 200, "w": 50, "h": 20}]})";
        auto folder = fuzz::folderOf(reinterpret_cast<const std::uint8_t*>(buildings.data()), buildings.size(),
            { KestrowMap::buildingsName });
        return KestrowMap::load(folder);
    }();
    std::string_view body(reinterpret_cast<const char*>(data), size);
    for (int status : { 200, 529 }) {
        if (auto failure = ScheduleReply::decode(status, body, map); !failure)
            (void)failure.error().description();
    }
    return 0;
}
