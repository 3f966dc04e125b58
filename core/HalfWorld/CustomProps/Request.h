#pragma once

#include <string>
#include <string_view>
#include <variant>

// What a request for a drawn prop is made of: the model that draws, the reply format it is asked
// for, and how the request fails.
namespace dioravel::CustomProps {

enum class Model { haiku,
    sonnet,
    opus };
enum class Representation { shapes,
    grid,
    twoStage };

// The model id sent to the service and used in reply-cache keys.
std::string_view modelId(Model model);
// The word of a reply format in reply-cache keys.
std::string_view cacheWord(Representation representation);

struct Failure {
    struct Http {
        int status;
        std::string body;
    };
    struct NoKey { };
    struct Timeout { };
    struct Empty { };
    // The connection failed, timed out between pieces, or was cancelled.
    struct Connection {
        std::string message;
    };
    std::variant<Http, NoKey, Timeout, Empty, Connection> kind;

    // "HTTP 500: <the first 200 characters of the body>", "no Anthropic key", "timed out",
    // "nothing drawable in the response", or the connection's own message.
    std::string description() const;
};

// A value, or the failure that stood in its way.
template<typename T>
using Outcome = std::variant<T, Failure>;

}
