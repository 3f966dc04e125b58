#include "platform/display/x11/DpiScale.h"

#include <charconv>

namespace dioravel::DpiScale {

double fromResources(std::string_view resources)
{
    constexpr std::string_view key = "Xft.dpi:";
    while (!resources.empty()) {
        std::size_t end = resources.find('\n');
        std::string_view line = resources.substr(0, end);
        resources.remove_prefix(end == std::string_view::npos ? resources.size() : end + 1);
        if (!line.starts_with(key))
            continue;
        line.remove_prefix(key.size());
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        double dpi = 0;
        auto [next, error] = std::from_chars(line.data(), line.data() + line.size(), dpi);
        return error == std::errc {} && dpi >= highDensityDpi ? 2 : 1;
    }
    return 1;
}

}
