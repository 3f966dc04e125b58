/*
 * Polls a mood file cheaply: poll compares the modification stamp with the last one seen and
 * parses only when they differ. Each path that answers ends in settle, which remembers the stamp,
 * so a bad file is parsed and reported once per change, not once per poll. A missing file, an
 * unreadable one and an unknown mood all give the same neutral fallback.
 */
#include "core/World/ChatMoodFeed.h"

#include "platform/base/Log.h"
#include "platform/base/RunConfig.h"
#include "platform/files/Files.h"
#include "platform/files/JsonFile.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <memory>

#include <sys/stat.h>

namespace dioravel {

namespace {

constexpr MoodReading fallback {};

void say(const std::string& line) { Log::tagged("havrelle", line); }

}

const std::filesystem::path& ChatMoodFeed::defaultPath()
{
    static const std::filesystem::path path = [] {
        if (const auto& value = RunConfig::current().moodFile; value && !value->empty())
            return std::filesystem::absolute(*value);
        return Files::home() / ".havrelle" / "imessage_mood.json";
    }();
    return path;
}

std::function<std::optional<ChatMood>()> ChatMoodFeed::newsOf(std::filesystem::path file)
{
    // Copies of the returned function share one feed through the pointer, so a change goes to
    // whichever copy asks first.
    return [feed = std::make_shared<ChatMoodFeed>(std::move(file))]() -> std::optional<ChatMood> {
        if (std::optional<MoodReading> reading = feed->poll())
            return reading->mood;
        return std::nullopt;
    };
}

std::optional<MoodReading> ChatMoodFeed::poll()
{
    struct stat info { };
    Stamp stamp;
    // A failed stat leaves the stamp empty, so a file that appears or vanishes counts as a change.
    if (::stat(m_file.c_str(), &info) == 0)
        stamp = std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    // The flag lets the first poll answer even for a missing file, whose empty stamp equals the
    // initial m_lastStamp.
    if (m_everRead && stamp == m_lastStamp)
        return std::nullopt;
    m_everRead = true;
    if (!stamp)
        return settle(stamp, fallback);
    if (!S_ISREG(info.st_mode))
        return unreadable(stamp, "not a regular file");
    return read(stamp);
}

std::optional<MoodReading> ChatMoodFeed::read(const Stamp& stamp)
{
    // The file is another program's: one that does not read counts as neutral until it changes,
    // and stays where its writer put it.
    Result<nlohmann::json, JsonFile::Failure> parsed = JsonFile::readObject(m_file, maxBytes);
    if (!parsed)
        return unreadable(stamp, parsed.error().reason);

    const nlohmann::json& object = *parsed;
    auto mood = object.find("mood");
    if (mood == object.end() || !mood->is_string())
        return settle(stamp, fallback);
    std::string name = mood->get<std::string>();
    // Lowers ASCII letters only, so "Happy" meets the exact match in fromName.
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    std::optional<ChatMood> named = ChatMoods::fromName(name);
    if (!named)
        return settle(stamp, fallback);
    double intensity = ChatMoods::defaultIntensity;
    // A score of -0.9 gives 0.9, one of -0.1 gives 0.35, and a missing or non-numeric one keeps
    // 0.6.
    if (auto score = object.find("score"); score != object.end() && score->is_number())
        intensity = ChatMoods::intensity(score->get<double>());
    return settle(stamp, { *named, intensity });
}

std::optional<MoodReading> ChatMoodFeed::unreadable(const Stamp& stamp, const std::string& why)
{
    say("mood file " + m_file.string() + " is not read: " + why);
    return settle(stamp, fallback);
}

std::optional<MoodReading> ChatMoodFeed::settle(const Stamp& stamp, MoodReading reading)
{
    m_lastStamp = stamp;
    return reading;
}

}
