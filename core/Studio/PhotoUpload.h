#pragma once

#include "platform/base/Result.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace dioravel {

// A reference photo as the studio page sends it: the file's name and its bytes in base64.
// Only PNG and JPEG files of at most maxBytes are taken; what is wrong is said with the name.
struct PhotoUpload {
    static constexpr std::size_t maxBytes = std::size_t(5) << 20;

    std::string bytes;
    // "png" or "jpg", from the bytes themselves rather than the name.
    std::string_view extension;

    static Result<PhotoUpload> read(std::string_view name, std::string_view base64);
};

}
