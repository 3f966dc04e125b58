#pragma once

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpStream.h"

#include <functional>
#include <memory>
#include <string>

namespace dioravel {

class MainQueue;

// One HTTP POST whose reply is wanted whole: the status and the body reach the main queue
// together once the exchange ends. The body is capped by the request's maxBodyBytes; its line
// ends come back as LF.
namespace HttpBody {

struct Reply {
    HttpStream::Failure failure = HttpStream::Failure::none;
    std::string message; // what went wrong, when something did
    int status = 0; // 0 until a final response head arrived
    std::string body;
};

std::shared_ptr<HttpStream> post(MainQueue& queue, HttpRequest request, std::function<void(Reply)> done);

}

}
