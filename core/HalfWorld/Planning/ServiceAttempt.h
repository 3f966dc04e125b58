#pragma once

#include "core/HalfWorld/Planning/MessageStream.h"
#include "platform/net/HttpStream.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace dioravel {

// One attempt at an exchange with the hosted model service, read on the transfer's thread: the
// status decides between reading the reply stream, collecting the start of an error body, and
// asking again (429, 500, 502, 503, 529, while the caller may). The exchange reads the outcome
// after the attempt ended.
class ServiceAttempt : public HttpStream::Reader {
public:
    enum class Mode { head,
        stream,
        errorBody,
        retry };

    // An error body is read until it holds errorCharacters characters.
    ServiceAttempt(bool mayRetry, std::size_t errorCharacters);

    bool status(int code) final;
    bool line(std::string_view line) final;

    static bool isRetried(int status);

    Mode mode = Mode::head;
    int statusCode = 0;
    MessageStream messages;
    std::string collected; // the error body's lines, joined without separators

protected:
    // A line of the reply stream; false stops the transfer.
    virtual bool streamLine(std::string_view line) = 0;

private:
    bool m_mayRetry;
    std::size_t m_errorCharacters;
};

}
