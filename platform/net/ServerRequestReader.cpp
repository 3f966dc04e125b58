/*
 * Turns bytes that arrive in arbitrary pieces into one request, as a state machine driven by
 * feed(). readHead() gathers bytes up to the empty line and parseHead() splits them; feed() then
 * hands control back, so the caller can refuse before a body is read. The next feed() goes through
 * startBody(), which picks the framing, and fills m_body until the request is done. m_pending
 * holds the unfinished piece, first the head and later a chunk or trailer line. A failure is
 * final, and bytes past the request stay in the caller's view.
 */
#include "platform/net/ServerRequestReader.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace dioravel {

namespace {

constexpr std::string_view requestHeadEnd = "\r\n\r\n";
constexpr std::size_t chunkLineCap = 1024;

bool sameHeaderWord(std::string_view a, std::string_view b)
{
    // tolower() is undefined for negative char values, hence the unsigned parameters.
    return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

bool isHeaderTokenChar(unsigned char c)
{
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(char(c)) != std::string_view::npos;
}

bool isHeaderToken(std::string_view text)
{
    return !text.empty() && std::ranges::all_of(text, [](char c) { return isHeaderTokenChar(static_cast<unsigned char>(c)); });
}

std::string_view trimmedHeaderValue(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// One of a comma-separated header's words, in any case.
bool listsHeaderWord(std::string_view list, std::string_view word)
{
    // For "keep-alive, Close" the first round compares "keep-alive", the second "Close" once
    // trimmed. Without a comma, substr() takes all that is left.
    while (!list.empty()) {
        std::size_t comma = list.find(',');
        if (sameHeaderWord(trimmedHeaderValue(list.substr(0, comma)), word))
            return true;
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

}

std::optional<std::string_view> ServerRequestReader::header(std::string_view name) const
{
    for (const auto& [key, value] : m_headers) {
        // The view points into m_headers, so it must not outlive the reader.
        if (sameHeaderWord(key, name))
            return std::string_view(value);
    }
    return std::nullopt;
}

ServerRequestReader::Progress ServerRequestReader::fail(int status)
{
    m_stage = Stage::failed;
    m_failure = status;
    return Progress::failed;
}

ServerRequestReader::Progress ServerRequestReader::feed(std::string_view& bytes)
{
    // One call can cross several stages, such as a whole chunked body in one piece; it returns
    // only when bytes run out, the head is whole, or the request is done or failed.
    for (;;) {
        switch (m_stage) {
        case Stage::head:
            return readHead(bytes);
        case Stage::bodyStart:
            // Here `more` means only that the framing was chosen. The loop goes on, so a request
            // without a body is done even when no bytes are given.
            if (Progress started = startBody(); started != Progress::more)
                return started;
            continue;
        case Stage::lengthBody: {
            std::size_t take = std::min(bytes.size(), m_contentLength - m_body.size());
            m_body.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
            if (m_body.size() < m_contentLength)
                return Progress::more;
            m_stage = Stage::done;
            continue;
        }
        case Stage::chunkSize: {
            bool tooLong = false;
            std::optional<std::string> line = takeLine(bytes, chunkLineCap, tooLong);
            if (tooLong)
                return fail(400);
            if (!line)
                return Progress::more;
            // Chunk extensions after ';' are dropped: "1a;x=1" leaves "1a", 26 bytes.
            std::string_view digits = trimmedHeaderValue(std::string_view(*line).substr(0, line->find(';')));
            std::size_t size = 0;
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size, 16);
            if (digits.empty() || error == std::errc::result_out_of_range)
                return fail(digits.empty() ? 400 : 413);
            // The number must fill the whole text, so "0x10" fails at the x.
            if (error != std::errc() || end != digits.data() + digits.size())
                return fail(400);
            // Compared by subtraction, since adding a huge size to m_body.size() could wrap round.
            // The body never exceeds its cap, so the difference cannot.
            if (size > m_limits.bodyBytes - m_body.size())
                return fail(413);
            m_chunkLeft = size;
            m_stage = size == 0 ? Stage::trailers : Stage::chunkData;
            continue;
        }
        case Stage::chunkData: {
            std::size_t take = std::min(bytes.size(), m_chunkLeft);
            m_body.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
            m_chunkLeft -= take;
            if (m_chunkLeft > 0)
                return Progress::more;
            m_stage = Stage::chunkEnd;
            continue;
        }
        case Stage::chunkEnd:
        case Stage::trailers: {
            bool tooLong = false;
            // After a chunk's data only the line end may come, hence 0. Trailers share one
            // allowance of headBytes: with 100 of 65536 used, the next line may have 65436. Their
            // text is dropped.
            std::size_t cap = m_stage == Stage::chunkEnd ? 0 : m_limits.headBytes - std::min(m_trailerBytes, m_limits.headBytes);
            std::optional<std::string> line = takeLine(bytes, cap, tooLong);
            if (tooLong)
                return fail(m_stage == Stage::chunkEnd ? 400 : 431);
            if (!line)
                return Progress::more;
            m_trailerBytes += line->size();
            if (m_stage == Stage::chunkEnd)
                m_stage = Stage::chunkSize;
            else if (line->empty())
                m_stage = Stage::done;
            continue;
        }
        case Stage::done:
            return Progress::done;
        case Stage::failed:
            return Progress::failed;
        }
    }
}

ServerRequestReader::Progress ServerRequestReader::readHead(std::string_view& bytes)
{
    // The end mark may be split between pieces, so the search backs up three bytes: with 10
    // pending it starts at 7. Earlier bytes were searched before, which keeps many small pieces
    // cheap.
    std::size_t searchFrom = m_pending.size() >= requestHeadEnd.size() ? m_pending.size() - (requestHeadEnd.size() - 1) : 0;
    // A head of exactly headBytes still needs room for its four end bytes.
    std::size_t room = m_limits.headBytes + requestHeadEnd.size() - std::min(m_pending.size(), m_limits.headBytes);
    std::size_t take = std::min(bytes.size(), room);
    m_pending.append(bytes.substr(0, take));
    std::size_t end = m_pending.find(requestHeadEnd, searchFrom);
    if (end == std::string::npos) {
        bytes.remove_prefix(take);
        return m_pending.size() >= m_limits.headBytes + requestHeadEnd.size() ? fail(431) : Progress::more;
    }
    if (end > m_limits.headBytes)
        return fail(431);
    // Bytes past the head's end stay with the caller.
    std::size_t used = take - (m_pending.size() - (end + requestHeadEnd.size()));
    // With 10 pending, 30 taken and `end` at 20, the head runs to 24, so 16 bytes are left over
    // and 14 are used.
    bytes.remove_prefix(used);
    m_pending.resize(end);
    if (!parseHead())
        return fail(400);
    m_pending.clear();
    m_stage = Stage::bodyStart;
    return Progress::head;
}

bool ServerRequestReader::parseHead()
{
    std::string_view rest = m_pending;
    std::size_t lineEnd = rest.find("\r\n");
    std::string_view requestLine = rest.substr(0, lineEnd);
    rest = lineEnd == std::string_view::npos ? std::string_view() : rest.substr(lineEnd + 2);

    std::size_t firstSpace = requestLine.find(' ');
    std::size_t lastSpace = requestLine.rfind(' ');
    // Any space between the first and the last falls inside the target, where the check below
    // refuses it. A single space means a part is missing.
    if (firstSpace == std::string_view::npos || firstSpace == lastSpace)
        return false;
    m_method = requestLine.substr(0, firstSpace);
    m_target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    std::string_view version = requestLine.substr(lastSpace + 1);
    if (!isHeaderToken(m_method) || !m_target.starts_with('/')
        || std::ranges::any_of(m_target, [](unsigned char c) { return c <= ' ' || c == 127; }))
        return false;
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return false;
    m_keepAlive = version == "HTTP/1.1";

    while (!rest.empty()) {
        lineEnd = rest.find("\r\n");
        std::string_view line = rest.substr(0, lineEnd);
        rest = lineEnd == std::string_view::npos ? std::string_view() : rest.substr(lineEnd + 2);
        std::size_t colon = line.find(':');
        // A space before the colon or a folded line fails here, as a space is no token character.
        if (colon == std::string_view::npos || !isHeaderToken(line.substr(0, colon)))
            return false;
        std::string_view value = trimmedHeaderValue(line.substr(colon + 1));
        if (std::ranges::any_of(value, [](unsigned char c) { return (c < ' ' && c != '\t') || c == 127; }))
            return false;
        m_headers.emplace_back(line.substr(0, colon), value);
    }

    bool lengthSeen = false;
    for (const auto& [name, value] : m_headers) {
        if (sameHeaderWord(name, "Content-Length")) {
            std::size_t length = 0;
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
            // Repeated lengths must agree: 5 and 5 pass, 5 and 6 fail. A list such as "5, 5" in
            // one header is refused.
            if (value.empty() || error != std::errc() || end != value.data() + value.size() || (lengthSeen && length != m_contentLength))
                return false;
            m_contentLength = length;
            lengthSeen = true;
        } else if (sameHeaderWord(name, "Transfer-Encoding")) {
            // The coding itself is checked in startBody(), so that an unknown one can be answered
            // 501 instead of 400.
            m_chunked = true;
        } else if (sameHeaderWord(name, "Connection") && listsHeaderWord(value, "close")) {
            m_keepAlive = false;
        } else if (sameHeaderWord(name, "Expect") && sameHeaderWord(value, "100-continue")) {
            m_expectsContinue = true;
        }
    }
    // A length beside chunked framing is how one request is smuggled inside another.
    return !(m_chunked && lengthSeen);
}

ServerRequestReader::Progress ServerRequestReader::startBody()
{
    if (m_chunked) {
        // Chunked is the only coding taken, and alone.
        for (const auto& [name, value] : m_headers) {
            if (sameHeaderWord(name, "Transfer-Encoding") && !sameHeaderWord(value, "chunked"))
                return fail(501);
        }
        m_stage = Stage::chunkSize;
        return Progress::more;
    }
    // Judged by the announced length, before any body byte is stored or memory reserved.
    if (m_contentLength > m_limits.bodyBytes)
        return fail(413);
    m_body.reserve(m_contentLength);
    m_stage = m_contentLength == 0 ? Stage::done : Stage::lengthBody;
    return Progress::more;
}

std::optional<std::string> ServerRequestReader::takeLine(std::string_view& bytes, std::size_t cap, bool& tooLong)
{
    std::size_t newline = bytes.find('\n');
    std::size_t take = newline == std::string_view::npos ? bytes.size() : newline + 1;
    // The CR of CRLF is allowed beyond the cap.
    if (m_pending.size() + take > cap + 2) {
        tooLong = true;
        return std::nullopt;
    }
    m_pending.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (newline == std::string_view::npos)
        return std::nullopt;
    std::string line = std::move(m_pending);
    // A moved-from string has no certain content, so it is cleared for the next line.
    m_pending.clear();
    line.pop_back();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // The check above allows two bytes for CRLF, but a bare LF uses one: at cap 0, "x\n" passes
    // there and is caught here.
    if (line.size() > cap) {
        tooLong = true;
        return std::nullopt;
    }
    return line;
}

}
