/*
 * Builds the bytes of HTTP answers as strings and sends nothing itself. Every answer starts with
 * the same status line and fixed headers; a refusal is an ordinary whole answer with a JSON body,
 * while a stream gets only a head.
 */
#include "platform/net/ServerReply.h"

namespace dioravel::ServerReply {

namespace {

// Each entry ends in CRLF, so the block can stand between any two headers. With no script-src or
// style-src, default-src covers both, which also rules out inline scripts and styles.
constexpr std::string_view serverHeaders = "Cache-Control: no-store\r\n"
                                           "X-Content-Type-Options: nosniff\r\n"
                                           "Referrer-Policy: no-referrer\r\n"
                                           "Content-Security-Policy: default-src 'self'; img-src 'self' data:; frame-ancestors 'none'\r\n";

std::string_view reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 413:
        return "Content Too Large";
    case 415:
        return "Unsupported Media Type";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    // Other statuses still need a well-formed line: 418 gives "HTTP/1.1 418 Status".
    default:
        return "Status";
    }
}

std::string statusLine(int status)
{
    return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason(status)) + "\r\n";
}

}

std::string whole(int status, std::string_view contentType, std::string_view body, bool close)
{
    std::string bytes = statusLine(status);
    bytes += serverHeaders;
    bytes += "Content-Type: " + std::string(contentType) + "\r\n";
    bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    // The empty line ends the head, so this header must stay last.
    bytes += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    bytes += body;
    return bytes;
}

std::string streamHead()
{
    // There is no Content-Length: the client learns the end from the close.
    return statusLine(200) + std::string(serverHeaders) + "Content-Type: text/event-stream\r\nConnection: close\r\n\r\n";
}

std::string refusal(int status, std::string_view why)
{
    return whole(status, "application/json", "{\"error\":\"" + std::string(why) + "\"}", true);
}

}
