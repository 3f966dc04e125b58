#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dioravel {

// Splits a byte stream that arrives in pieces into lines: a line ends at LF, CR or CR LF, and a
// line split across pieces comes out once, whole. A line longer than the cap is refused.
class LineReader {
public:
    explicit LineReader(std::size_t maxLineBytes)
        : m_maxLineBytes(maxLineBytes)
    {
    }

    enum class Fed { more,
        stopped,
        lineTooLong };

    // Calls onLine(std::string_view) for each complete line; onLine returns false to stop.
    template<typename OnLine>
    Fed feed(std::string_view bytes, OnLine&& onLine)
    {
        std::size_t start = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            char c = bytes[i];
            if (m_afterCR) {
                m_afterCR = false;
                if (c == '\n') {
                    start = i + 1;
                    continue;
                }
            }
            if (c != '\n' && c != '\r')
                continue;
            m_afterCR = c == '\r';
            std::string_view piece = bytes.substr(start, i - start);
            start = i + 1;
            bool go;
            if (m_pending.empty()) {
                if (piece.size() > m_maxLineBytes)
                    return Fed::lineTooLong;
                go = onLine(piece);
            } else {
                if (m_pending.size() + piece.size() > m_maxLineBytes)
                    return Fed::lineTooLong;
                m_pending.append(piece);
                go = onLine(std::string_view(m_pending));
                m_pending.clear();
            }
            if (!go)
                return Fed::stopped;
        }
        std::string_view rest = bytes.substr(start);
        if (m_pending.size() + rest.size() > m_maxLineBytes)
            return Fed::lineTooLong;
        m_pending.append(rest);
        return Fed::more;
    }

    // The unterminated last line, if any, at the end of the stream.
    template<typename OnLine>
    Fed finish(OnLine&& onLine)
    {
        if (m_pending.empty())
            return Fed::more;
        std::string last = std::move(m_pending);
        m_pending.clear();
        return onLine(std::string_view(last)) ? Fed::more : Fed::stopped;
    }

private:
    std::size_t m_maxLineBytes;
    std::string m_pending;
    bool m_afterCR = false;
};

}
