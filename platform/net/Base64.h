#pragma once

#include <cstdint>
#include <span>
#include <string>

// Binary payloads inside JSON request bodies.
namespace dioravel::Base64 {

// Standard base64 (RFC 4648 alphabet, padded, no line breaks).
std::string encode(std::span<const std::uint8_t> bytes);

}
