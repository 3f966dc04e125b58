#pragma once

#include "core/Campus/ScheduleFailure.h"
#include "platform/base/Result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dioravel {

// A schedule picture as it is sent: its bytes and their media type.
struct SchedulePicture {
    // The hosted service refuses larger images, so they are refused here before sending.
    static constexpr std::size_t maxBytes = std::size_t(5) << 20;
    // Pictures of other kinds are decoded and sent as PNG; none this large is read.
    static constexpr std::size_t maxConvertedFileBytes = std::size_t(64) << 20;

    std::vector<std::uint8_t> bytes;
    std::string mediaType;

    // PNG, JPEG, GIF and WebP files (by their extension, in any case) go as they are; anything
    // else that decodes is sent as PNG. noImage when the file cannot be read or decoded,
    // tooLarge when the bytes to send are over maxBytes.
    static Result<SchedulePicture, ScheduleFailure> fromFile(const std::filesystem::path& file);
};

}
