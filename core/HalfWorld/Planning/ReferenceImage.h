#pragma once

#include "platform/image/Image.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dioravel {

// One reference photo as the hosted model sees it (a JPEG of at most 512 pixels a side, in
// base64) and as the machine sees it (the shares of snow, green land, water, rock and sand in the
// upper two thirds of a 48 x 48 copy; they add up to 1).
struct ReferenceImage {
    static constexpr int maxThumbnailSide = 512;
    static constexpr int jpegQuality = 80;
    static constexpr int censusSide = 48;
    static constexpr int censusRows = 32;

    std::string jpegBase64;
    double snow = 0;
    double green = 0;
    double water = 0;
    double rock = 0;
    double sand = 0;

    // A PNG or JPEG file's bytes, turned upright by its Exif orientation; none for anything
    // else or when no thumbnail or JPEG can be made.
    static std::optional<ReferenceImage> fromBytes(std::span<const std::uint8_t> bytes);
    // A leading "~" is the home folder. An unreadable file gives none.
    static std::optional<ReferenceImage> fromFile(const std::filesystem::path& path);
    static std::optional<ReferenceImage> fromImage(const Image& upright);

    // A few plain words for the photos' landscape ("snowy", "desert", "meadow", "with a lake"...),
    // standing in for a description; "" for no photos.
    static std::string draftWords(std::span<const ReferenceImage> images);

    friend bool operator==(const ReferenceImage&, const ReferenceImage&) = default;
};

}
