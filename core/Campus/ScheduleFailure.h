#pragma once

#include <cstddef>
#include <string>
#include <utility>

namespace dioravel {

// Why a schedule picture could not be read into courses; description() is the sentence the
// studio shows and the command line prints.
struct ScheduleFailure {
    enum class Kind {
        http, // the service answered with a status other than 200
        unreadable, // the answer is not the list of courses asked for
        noKey,
        noImage,
        refused, // the model declined to read the picture
        tooLarge, // the picture is over the service's limit; nothing was sent
        transport, // the exchange failed, or its body is not JSON: the platform's own text
    };

    ScheduleFailure() = default;
    explicit(false) ScheduleFailure(Kind kind, int status = 0, std::size_t bytes = 0, std::string text = {})
        : kind(kind)
        , status(status)
        , bytes(bytes)
        , text(std::move(text))
    {
    }

    Kind kind = Kind::transport;
    int status = 0; // http
    std::size_t bytes = 0; // tooLarge
    std::string text; // http: the body's start; unreadable: what was read; transport: the error

    std::string description() const;

    friend bool operator==(const ScheduleFailure&, const ScheduleFailure&) = default;
};

}
