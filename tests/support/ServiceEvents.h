#pragma once

#include "tests/support/LoopbackServer.h"

#include <nlohmann/json.hpp>

#include <string>

// The hosted model service's reply stream as a loopback fake replays it: one server-sent event
// per call, to be joined after a response head.
namespace dioravel::test::ServiceEvents {

inline std::string event(const nlohmann::json& payload) { return "event: " + payload["type"].get<std::string>() + "\ndata: " + payload.dump() + "\n\n"; }
inline std::string start(int input) { return event({ { "type", "message_start" }, { "message", { { "usage", { { "input_tokens", input } } } } } }); }
inline std::string delta(const std::string& text) { return event({ { "type", "content_block_delta" }, { "delta", { { "type", "text_delta" }, { "text", text } } } }); }
inline std::string usage(int output) { return event({ { "type", "message_delta" }, { "usage", { { "output_tokens", output } } } }); }
inline std::string ok() { return LoopbackServer::head(200); }

}
