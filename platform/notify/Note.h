#pragma once

#include "platform/base/Result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dioravel {

// One note sent from a copy of the program to the other running copies: a name saying what it
// is about and, for most, a text object (a world id, say). On the wire it is one JSON object of
// at most maxBytes bytes.
struct Note {
    static constexpr std::size_t maxBytes = 4096;

    std::string name;
    // Absent when the note carries none, or carries something other than a text.
    std::optional<std::string> object;

    std::string encode() const;
    // Refuses anything but a JSON object of at most maxBytes with a text "name": the message says
    // what is wrong. An "object" that is not a text reads as absent.
    static Result<Note> decode(std::string_view bytes);

    friend bool operator==(const Note&, const Note&) = default;
};

}
