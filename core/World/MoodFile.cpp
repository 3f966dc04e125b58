/*
 * Turns one judged mood into a small JSON record, replaces the mood file with it and logs how that
 * went.
 */
#include "core/World/MoodFile.h"

#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/text/Text.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>

namespace dioravel::MoodFile {

void write(ChatMood mood, double score, std::string_view reason, std::string_view text, const std::filesystem::path& file)
{
    // Cuts by whole graphemes, not bytes, so a character at the limit is kept or dropped entire.
    std::vector<std::string_view> characters = Text::graphemes(text, maxTextCharacters);
    std::string shortened;
    for (std::string_view character : characters)
        shortened.append(character);
    double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    nlohmann::json object {
        { "mood", ChatMoods::name(mood) },
        { "score", score },
        { "reason", reason },
        { "text", shortened },
        { "source", "voice" },
        { "updated", now },
    };
    // Text that is not UTF-8 is written with replacement characters rather than thrown at.
    std::string bytes = object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // The log alone tells of a failure, since the caller gets no result.
    if (Result<void> written = Files::writeAtomically(file, bytes); !written) {
        Log::tagged("voice", "VoiceMood could not write mood file: " + written.error().message);
        return;
    }
    // A huge score prints hundreds of digits; snprintf cuts it to the 64 bytes and still ends the
    // string.
    char line[64];
    std::snprintf(line, sizeof line, " %.2f", score);
    Log::tagged("voice", "VoiceMood wrote mood " + std::string(ChatMoods::name(mood)) + line);
}

}
