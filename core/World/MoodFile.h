#pragma once

#include "core/World/ChatMood.h"

#include <filesystem>
#include <string_view>

// The writer of the mood file that ChatMoodFeed reads: the voice path's verdict after each judged
// sentence.
namespace dioravel::MoodFile {

inline constexpr std::size_t maxTextCharacters = 200;

// Writes {"mood", "score" (as given), "reason", "text" (its first 200 characters), "source":
// "voice", "updated" (seconds since 1970)} pretty-printed and atomically, making the folder as
// needed; prints "[voice] VoiceMood wrote mood <mood> <score>" or, on failure, "[voice] VoiceMood
// could not write mood file: <why>". Never throws.
void write(ChatMood mood, double score, std::string_view reason, std::string_view text,
    const std::filesystem::path& file);

}
