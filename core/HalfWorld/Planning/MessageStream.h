#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

// The hosted model service's reply stream, read one line at a time: token counts, reply text cut
// into lines, and the error event. Only "data:" lines whose payload is a JSON object count.
class MessageStream {
public:
    // Pending reply text longer than this without a line feed ends the exchange.
    static constexpr std::size_t maxPendingBytes = std::size_t(256) << 10;

    enum class Read { more,
        error,
        lineTooLong };

    // A "content_block_delta" whose delta has a string "text".
    struct Delta {
        std::string type; // the delta's "type", or empty
        std::string text;
    };

    // Complete reply lines go to onLine(std::string&&), in order.
    template<typename OnLine>
    Read line(std::string_view line, OnLine&& onLine)
    {
        std::optional<Delta> delta;
        Read read = event(line, delta);
        if (read != Read::more || !delta)
            return read;
        m_pending += delta->text;
        std::size_t from = 0;
        for (std::size_t at = m_pending.find('\n'); at != std::string::npos; at = m_pending.find('\n', at + 1)) {
            // A carriage return and line feed pair stays inside the line.
            if (at > from && m_pending[at - 1] == '\r')
                continue;
            onLine(m_pending.substr(from, at - from));
            from = at + 1;
        }
        m_pending.erase(0, from);
        return m_pending.size() > maxPendingBytes ? Read::lineTooLong : Read::more;
    }

    std::int64_t inputTokens() const { return m_input; }
    std::int64_t outputTokens() const { return m_output; }
    const std::string& pending() const { return m_pending; }
    // A readable rendering of the error event, once one arrived.
    const std::string& errorDescription() const { return m_error; }

    // Reads one stream line: the counts, the error event, and a delta handed back in delta; for
    // readers that take the reply text whole rather than in lines.
    Read event(std::string_view line, std::optional<Delta>& delta);

private:
    std::int64_t m_input = 0;
    std::int64_t m_output = 0;
    std::string m_pending;
    std::string m_error;
};

}
