#include "platform/backdrop/XfconfStore.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What `xfconf-query` prints: the parts between lines of "----" are the property listing and then
// the values asked for, in order; a value asked for past the last part fails, as a program that
// stopped would.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace dioravel;
    constexpr std::string_view separator = "\n----\n";
    std::vector<std::string_view> parts;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::size_t end = text.find(separator); end != std::string_view::npos; end = text.find(separator)) {
        parts.push_back(text.substr(0, end));
        text.remove_prefix(end + separator.size());
    }
    parts.push_back(text);
    std::size_t next = 1;
    auto valueOf = [&](const std::string& property) -> Result<std::string> {
        if (next == parts.size())
            return Error { "no value for " + property };
        return std::string(parts[next++]);
    };
    if (Result<PictureEntries> entries = XfconfStore::entries(parts[0], valueOf)) {
        for (const auto& [path, entry] : *entries)
            (void)XfconfStore::place(path + "/last-image");
    }
    return 0;
}
