#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace dioravel {

// One HTTP POST whose reply is read as lines while it arrives.
struct HttpRequest {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Seconds without any data (connecting, waiting for the head, or between body pieces).
    double idleTimeout = 20;
    // Seconds from the start, when the whole exchange must end however the data trickles in.
    double totalTimeout = 60;
    // Caps on one line and on the whole body; past them the exchange fails.
    std::size_t maxLineBytes = std::size_t(1) << 20;
    std::size_t maxBodyBytes = std::size_t(16) << 20;
};

}
