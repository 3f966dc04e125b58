/*
 * Builds the value for the C library's tunables variable, adding the huge-page heap setting when
 * the given text does not name it.
 */
#include "platform/base/HugePageHeap.h"

#include <string_view>

namespace dioravel::HugePageHeap {

std::string tunables(const char* given)
{
    constexpr std::string_view name = "glibc.malloc.hugetlb";
    std::string_view rest = given ? given : "";
    // Colon-separated name=value pairs.
    for (std::string_view left = rest; !left.empty();) {
        std::size_t colon = left.find(':');
        std::string_view pair = left.substr(0, colon);
        // Whatever value it has counts, even 0, and the text goes back unchanged.
        if (pair.substr(0, pair.find('=')) == name)
            return std::string(rest);
        left = colon == std::string_view::npos ? std::string_view() : left.substr(colon + 1);
    }
    return std::string(rest) + (rest.empty() ? "" : ":") + std::string(name) + "=1";
}

}
