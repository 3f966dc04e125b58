#pragma once

#include "core/HalfWorld/CustomProps/Request.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dioravel {
struct Palette;
}

// The cache of raw drawing replies on disk: one "<key>.txt" file per request, where the key is a
// hash of everything the reply depends on. Nothing expires; a request that succeeds again
// rewrites its file.
namespace dioravel::CustomProps {

struct Target {
    int w;
    int h;
};

// The description with " @<w>x<h>" appended when a target size is given; it feeds cache keys only.
std::string sized(std::string_view description, std::optional<Target> target);

// 24 lower-case hex digits: the first 12 bytes of the SHA-256 of
// "v4|<format word>|<model id>|<trimmed lower-case description>|<eight palette colours>".
std::string cacheKey(std::string_view description, const Palette& palette, Model model, Representation representation);

// $HAVRELLE_PROPS_CACHE when set, else $XDG_DATA_HOME/dioravel/props-cache; worked out once per process.
const std::filesystem::path& cacheFolder();

namespace ReplyCache {

// Replies longer than the readers take are never written nor read.
inline constexpr std::size_t maxBytes = 256u << 10;

std::filesystem::path file(const std::filesystem::path& folder, std::string_view key);
// The cached reply, or nothing. A file that is too large or not UTF-8 is moved aside with a log
// line naming it, so that the next success writes a fresh one.
std::optional<std::string> read(const std::filesystem::path& folder, std::string_view key);
// Whole and atomic; making the folder or writing may fail, which only costs a later request.
void write(const std::filesystem::path& folder, std::string_view key, std::string_view reply);

}

}
