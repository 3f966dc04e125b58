#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dioravel {

// Reads one HTTP/1.1 request from bytes that arrive in pieces: the head first, then (once the
// caller has looked at the head) the body, by Content-Length or chunked. Neither the head nor the
// body may grow past its cap, whichever way the body is framed; the body is kept once, whole.
class ServerRequestReader {
public:
    struct Limits {
        std::size_t headBytes = 64u << 10;
        std::size_t bodyBytes = 8u << 20;
    };

    enum class Progress {
        more, // every byte given was taken; more are needed
        head, // the head is whole: look at it, then feed on for the body
        done, // the request is whole; bytes after it were left
        failed, // see failure()
    };

    explicit ServerRequestReader(Limits limits)
        : m_limits(limits)
    {
    }

    // Takes what it needs from the front of `bytes`.
    Progress feed(std::string_view& bytes);

    // The HTTP status that says why the request was refused: 400, 413, 431 or 501.
    int failure() const { return m_failure; }

    const std::string& method() const { return m_method; }
    // The request target as sent, query and all.
    const std::string& target() const { return m_target; }
    // False for HTTP/1.0, or when the client asked for the connection to close.
    bool keepAlive() const { return m_keepAlive; }
    bool expectsContinue() const { return m_expectsContinue; }
    bool hasBody() const { return m_chunked || m_contentLength > 0; }
    // The first value of a header (name in any case), if sent.
    std::optional<std::string_view> header(std::string_view name) const;
    std::string takeBody() { return std::move(m_body); }

private:
    enum class Stage { head,
        bodyStart,
        lengthBody,
        chunkSize,
        chunkData,
        chunkEnd,
        trailers,
        done,
        failed };

    Progress fail(int status);
    Progress readHead(std::string_view& bytes);
    bool parseHead();
    Progress startBody();
    // A line ended by CRLF (or LF), collected across pieces; none while it is still open.
    std::optional<std::string> takeLine(std::string_view& bytes, std::size_t cap, bool& tooLong);

    Limits m_limits;
    Stage m_stage = Stage::head;
    int m_failure = 0;
    std::string m_pending;
    std::string m_method;
    std::string m_target;
    std::vector<std::pair<std::string, std::string>> m_headers;
    bool m_keepAlive = true;
    bool m_expectsContinue = false;
    bool m_chunked = false;
    std::size_t m_contentLength = 0;
    std::size_t m_chunkLeft = 0;
    std::size_t m_trailerBytes = 0;
    std::string m_body;
};

}
