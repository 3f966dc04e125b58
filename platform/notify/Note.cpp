/*
 * Turns a note into compact JSON text and back; encode leaves the size limit to its caller, while
 * decode tests size, syntax and form in that order before it builds a note.
 */
#include "platform/notify/Note.h"

#include "platform/files/JsonText.h"

#include <nlohmann/json.hpp>

namespace dioravel {

std::string Note::encode() const
{
    nlohmann::json text { { "name", name } };
    if (object)
        text["object"] = *object;
    // Text that is not UTF-8 goes out mended rather than failing the note.
    return text.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Result<Note> Note::decode(std::string_view bytes)
{
    if (bytes.size() > maxBytes)
        return Error { "larger than " + std::to_string(maxBytes) + " bytes" };
    // The parser refuses text that is not UTF-8.
    Result<nlohmann::json> parsed = JsonText::parse(bytes);
    if (!parsed)
        return parsed.error();
    // A reference into parsed, so parsed must live as long as value and the iterators taken from
    // it.
    const nlohmann::json& value = *parsed;
    if (!value.is_object())
        return Error { "not a JSON object" };
    auto name = value.find("name");
    if (name == value.end() || !name->is_string() || name->get_ref<const std::string&>().empty())
        return Error { "no \"name\" text" };
    Note note { name->get<std::string>(), std::nullopt };
    // An empty string still counts as a present object; null or a number leaves it absent.
    if (auto object = value.find("object"); object != value.end() && object->is_string())
        note.object = object->get<std::string>();
    return note;
}

}
