/*
 * Names a drawing request by a short hash of its inputs and keeps the raw reply in a text file of
 * that name. The key is built in memory from the format, model, description and palette; sized can
 * fold a target size into the description beforehand. read and write then turn folder and key into
 * the same path. Reading also tidies up: a file it cannot use is moved away, and the caller sees a
 * plain miss.
 */
#include "core/HalfWorld/CustomProps/ReplyCache.h"

#include "core/HalfWorld/Foundation/Palette.h"
#include "platform/base/Log.h"
#include "platform/base/RunConfig.h"
#include "platform/files/Files.h"
#include "platform/files/UserFolders.h"
#include "platform/text/Text.h"

#include <openssl/sha.h>

#include <cstdlib>
#include <system_error>

namespace dioravel {

namespace {

void appendHex(std::string& out, unsigned byte, const char* digits)
{
    out += digits[byte >> 4];
    out += digits[byte & 15];
}

std::string colourText(RGBA colour)
{
    static constexpr char upper[] = "0123456789ABCDEF";
    std::string text = "#";
    appendHex(text, colour.r, upper);
    appendHex(text, colour.g, upper);
    appendHex(text, colour.b, upper);
    // An opaque colour stays at six digits; alpha 128 adds "80", so the two never share a text.
    if (colour.a != 255)
        appendHex(text, colour.a, upper);
    return text;
}

bool isUtf8(std::string_view text)
{
    // ASCII passes at once; other text must come back byte for byte from decoding and encoding
    // again.
    return Text::isAscii(text) || Text::encodeUtf8(Text::decodeUtf8(text)) == text;
}

}

std::string CustomProps::sized(std::string_view description, std::optional<Target> target)
{
    std::string text(description);
    if (target)
        text += " @" + std::to_string(target->w) + "x" + std::to_string(target->h);
    return text;
}

std::string CustomProps::cacheKey(std::string_view description, const Palette& palette, Model model, Representation representation)
{
    std::string text = "v4|";
    text += cacheWord(representation);
    text += '|';
    text += modelId(model);
    text += '|';
    // " Red Barn" and "red barn" share one key.
    text += Text::trimmingWhitespaceAndNewlines(Text::lowercased(description));
    text += '|';
    // The order is part of the key: moving or adding a colour orphans the files already cached. Of
    // the leaves, only the third colour counts.
    for (RGBA colour : { palette.grass, palette.stone, palette.wood, palette.leaves[2], palette.banner, palette.emblem, palette.sea, palette.shadowInk })
        text += colourText(colour);

    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    static constexpr char lower[] = "0123456789abcdef";
    std::string key;
    for (int i = 0; i < 12; ++i)
        appendHex(key, digest[i], lower);
    return key;
}

const std::filesystem::path& CustomProps::cacheFolder()
{
    static const std::filesystem::path folder = [] {
        if (const auto& chosen = RunConfig::current().propsCache)
            return std::filesystem::path(*chosen);
        return UserFolders::data() / "props-cache";
    }();
    return folder;
}

std::filesystem::path CustomProps::ReplyCache::file(const std::filesystem::path& folder, std::string_view key)
{
    return folder / (std::string(key) + ".txt");
}

std::optional<std::string> CustomProps::ReplyCache::read(const std::filesystem::path& folder, std::string_view key)
{
    std::filesystem::path path = file(folder, key);
    // With an error code the check does not throw; a missing file, a folder or a failed lookup is
    // a miss without a log line.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    dioravel::Result<std::string> text = Files::readWhole(path, maxBytes);
    std::string fault;
    if (!text)
        fault = text.error().message;
    else if (!isUtf8(*text))
        fault = "not UTF-8 text";
    if (fault.empty())
        return std::move(*text);
    if (dioravel::Result<std::filesystem::path> aside = Files::moveAside(path))
        Log::topic("props cache", path.string() + " does not read (" + fault + "); moved it to " + aside->string());
    else
        Log::topic("props cache", path.string() + " does not read (" + fault + ") and could not be moved aside");
    return std::nullopt;
}

void CustomProps::ReplyCache::write(const std::filesystem::path& folder, std::string_view key, std::string_view reply)
{
    // read would refuse a larger file and move it aside.
    if (reply.size() > maxBytes)
        return;
    (void)Files::writeAtomically(file(folder, key), reply);
}

}
