/*
 * Loads a picture file into the bytes and media type that a request carries. The extension picks
 * one of two paths: listed kinds are read and passed on unchanged, others are decoded and encoded
 * again as PNG. Both paths hold the result to maxBytes and report trouble as tooLarge or noImage.
 */
#include "core/Campus/SchedulePicture.h"

#include "platform/files/Files.h"
#include "platform/image/Image.h"
#include "platform/image/ImageFormats.h"
#include "platform/text/Text.h"

#include <array>
#include <span>
#include <string_view>
#include <utility>

namespace dioravel {

namespace {

struct SentAsIs {
    std::string_view extension;
    std::string_view mediaType;
};

constexpr std::array<SentAsIs, 5> sentAsIs { {
    { "png", "image/png" },
    { "jpg", "image/jpeg" },
    { "jpeg", "image/jpeg" },
    { "gif", "image/gif" },
    { "webp", "image/webp" },
} };

ScheduleFailure pictureFailure(ScheduleFailure::Kind kind, std::size_t bytes = 0)
{
    ScheduleFailure failure;
    failure.kind = kind;
    failure.bytes = bytes;
    return failure;
}

std::vector<std::uint8_t> asBytes(const std::string& text) { return { text.begin(), text.end() }; }

}

Result<SchedulePicture, ScheduleFailure> SchedulePicture::fromFile(const std::filesystem::path& file)
{
    // extension() keeps its dot, so "Plan.PNG" gives ".png" and then "png", the form used in the
    // table.
    std::string extension = Text::lowercased(file.extension().string());
    if (!extension.empty())
        extension.erase(0, 1);
    for (const SentAsIs& kind : sentAsIs) {
        if (extension != kind.extension)
            continue;
        // The size is known before a byte is read: an oversized picture is named as such.
        std::error_code error;
        std::uintmax_t size = std::filesystem::file_size(file, error);
        // Exactly 5242880 bytes still passes. A size that can't be had is no verdict; the read
        // below then decides.
        if (!error && size > maxBytes)
            return pictureFailure(ScheduleFailure::Kind::tooLarge, std::size_t(size));
        Result<std::string> bytes = Files::readWhole(file, maxBytes);
        if (!bytes)
            return pictureFailure(ScheduleFailure::Kind::noImage);
        return SchedulePicture { asBytes(*bytes), std::string(kind.mediaType) };
    }
    // The larger limit applies to the source file, as its size says little about the PNG made from
    // it.
    Result<std::string> bytes = Files::readWhole(file, maxConvertedFileBytes);
    if (!bytes)
        return pictureFailure(ScheduleFailure::Kind::noImage);
    std::vector<std::uint8_t> raw = asBytes(*bytes);
    Result<Image> image = ImageFormats::decode(raw);
    if (!image)
        return pictureFailure(ScheduleFailure::Kind::noImage);
    Result<std::vector<std::uint8_t>> png = ImageIO::encodePng(*image);
    if (!png)
        return pictureFailure(ScheduleFailure::Kind::noImage);
    // Checked after encoding: a small compressed source can grow past the limit, and a source over
    // it can shrink to fit.
    if (png->size() > maxBytes)
        return pictureFailure(ScheduleFailure::Kind::tooLarge, png->size());
    return SchedulePicture { std::move(png).value(), "image/png" };
}

}
