/*
 * Decodes the service's reply in stages, each with its own failure kind: the HTTP status, the
 * outer JSON, the stop reason, then the JSON carried as text inside the answer. The joined text
 * blocks are parsed a second time to get the courses. Building names are matched to the map last,
 * so a returned list holds names the map knows or empty ones.
 */
#include "core/Campus/ScheduleReply.h"

#include "platform/files/JsonText.h"
#include "platform/text/Text.h"

#include <nlohmann/json.hpp>

namespace dioravel::ScheduleReply {

using nlohmann::json;

namespace {

ScheduleFailure replyFailure(ScheduleFailure::Kind kind, std::string text = {})
{
    ScheduleFailure failure;
    failure.kind = kind;
    failure.text = std::move(text);
    return failure;
}

// The first `count` characters; a text that is not valid UTF-8 gives nothing.
std::string leadingCharacters(std::string_view text, std::size_t count)
{
    // Decoding and encoding again changes a text with invalid bytes, so a difference reveals them.
    if (Text::encodeUtf8(Text::decodeUtf8(text)) != text)
        return {};
    // One character more than wanted is asked for: with a count of 120, a 121st shows that the
    // text must be cut, and its offset is the byte where the cut falls. Cutting there splits no
    // character.
    std::vector<std::string_view> characters = Text::graphemes(text, count + 1);
    if (characters.size() <= count)
        return std::string(text);
    return std::string(text.substr(0, std::size_t(characters[count].data() - text.data())));
}

// The text blocks of the answer, joined without a separator.
std::string answerText(const json& reply)
{
    auto content = reply.find("content");
    if (content == reply.end() || !content->is_array())
        return {};
    std::string text;
    for (const json& block : *content) {
        if (!block.is_object())
            continue;
        auto type = block.find("type");
        auto piece = block.find("text");
        // Blocks of other types, or without a string under "text", are passed over and do not fail
        // the reply.
        if (type != block.end() && *type == "text" && piece != block.end() && piece->is_string())
            text += piece->get<std::string>();
    }
    return text;
}

// The error texts made here serve as a plain failure signal; decode() reports the answer's first
// characters in their place.
Result<std::vector<Course>> answerCourses(const std::string& answer)
{
    Result<json> parsed = JsonText::parse(answer);
    if (!parsed)
        return parsed.error();
    if (!parsed->is_object())
        return Error { "not an object" };
    auto courses = parsed->find("courses");
    if (courses == parsed->end())
        return Error { "no courses" };
    return coursesFromJson(*courses);
}

}

Result<std::vector<Course>, ScheduleFailure> decode(int status, std::string_view body, const KestrowMap& map)
{
    // Tested before parsing, since an error body need not be JSON.
    if (status != 200)
        return ScheduleFailure { ScheduleFailure::Kind::http, status, 0, leadingCharacters(body, errorBodyCharacters) };
    Result<json> reply = JsonText::parse(body);
    if (!reply)
        return replyFailure(ScheduleFailure::Kind::transport, reply.error().message);
    if (!reply->is_object())
        return replyFailure(ScheduleFailure::Kind::unreadable, "not JSON");
    // Looked at before the text, as a refusal's text would otherwise be reported as an unreadable
    // answer. A missing stop reason is accepted.
    auto stop = reply->find("stop_reason");
    if (stop != reply->end() && *stop == "refusal")
        return replyFailure(ScheduleFailure::Kind::refused);
    std::string answer = answerText(*reply);
    Result<std::vector<Course>> courses = answerCourses(answer);
    if (!courses)
        return replyFailure(ScheduleFailure::Kind::unreadable, leadingCharacters(answer, answerCharacters));
    matchBuildings(*courses, map);
    return std::move(courses).value();
}

void matchBuildings(std::vector<Course>& courses, const KestrowMap& map)
{
    for (Course& course : courses) {
        // A building the map lacks is cleared and the course itself is kept.
        const KestrowMap::Building* building = map.building(course.building);
        course.building = building ? building->name : std::string();
    }
}

}
