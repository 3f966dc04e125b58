/*
 * Interprets one line of the reply stream by the "type" of its JSON payload: it stores token
 * counts, hands reply text back through delta, or keeps an error event as text. Lines that do not
 * fit the expected shape are passed over, so only an error event yields anything but Read::more.
 */
#include "core/HalfWorld/Planning/MessageStream.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace dioravel {

namespace {

// An integral JSON number, as the counts are written.
std::optional<std::int64_t> integral(const nlohmann::json& value)
{
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        // A reply may hold any number: only one a count can be is converted (1e26 or NaN cannot).
        constexpr double limit = 0x1p63;
        double v = value.get<double>();
        // The upper bound is exclusive because 2^63 is one more than the largest 64-bit count,
        // while -2^63 still fits. 12.0 becomes 12; 12.5 gives nothing.
        if (v >= -limit && v < limit && v == std::trunc(v))
            return std::int64_t(v);
    }
    return std::nullopt;
}

}

MessageStream::Read MessageStream::event(std::string_view line, std::optional<Delta>& delta)
{
    if (!line.starts_with("data:"))
        return Read::more;
    // With exceptions turned off, malformed JSON comes back as a discarded value, which fails the
    // object test below.
    nlohmann::json payload = nlohmann::json::parse(line.substr(5), nullptr, false);
    if (!payload.is_object())
        return Read::more;
    auto type = payload.find("type");
    if (type == payload.end() || !type->is_string())
        return Read::more;
    const std::string& kind = type->get_ref<const std::string&>();
    if (kind == "message_start") {
        auto message = payload.find("message");
        if (message != payload.end() && message->is_object()) {
            auto usage = message->find("usage");
            if (usage != message->end() && usage->is_object()) {
                auto input = usage->find("input_tokens");
                m_input = input != usage->end() ? integral(*input).value_or(0) : 0;
            }
        }
    } else if (kind == "message_delta") {
        auto usage = payload.find("usage");
        if (usage != payload.end() && usage->is_object()) {
            auto output = usage->find("output_tokens");
            if (output != usage->end()) {
                // Replaces the count rather than adding to it: 5 followed by 12 leaves 12. An
                // unreadable count keeps the earlier one, whereas an unreadable input count
                // becomes 0.
                if (auto count = integral(*output))
                    m_output = *count;
            }
        }
    } else if (kind == "content_block_delta") {
        auto object = payload.find("delta");
        if (object != payload.end() && object->is_object()) {
            auto text = object->find("text");
            if (text != object->end() && text->is_string()) {
                auto deltaType = object->find("type");
                delta = Delta { deltaType != object->end() && deltaType->is_string() ? deltaType->get<std::string>() : std::string(), text->get<std::string>() };
            }
        }
    } else if (kind == "error") {
        m_error = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return Read::error;
    }
    return Read::more;
}

}
