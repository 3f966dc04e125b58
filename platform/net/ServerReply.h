#pragma once

#include <string>
#include <string_view>

namespace dioravel::ServerReply {

// The bytes of an HTTP/1.1 answer with the page server's own headers (no caching, no sniffing,
// no referrer, this origin's scripts only); the connection is kept unless `close`.
std::string whole(int status, std::string_view contentType, std::string_view body, bool close);

// The head of an event stream, which runs until the connection closes.
std::string streamHead();

// {"error":"<why>"} with its status, and the connection closed.
std::string refusal(int status, std::string_view why);

}
