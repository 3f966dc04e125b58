#include "core/Studio/PhotoUpload.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// A photo as the studio page sends it: the first line is the file's name, the rest its bytes in
// base64.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t end = text.find('\n');
    std::string_view name = text.substr(0, end);
    std::string_view base64 = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (auto photo = dioravel::PhotoUpload::read(name, base64))
        (void)photo->extension;
    else
        (void)photo.error().message;
    return 0;
}
