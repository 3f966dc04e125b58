/*
 * Picks from the HTTP status how an attempt goes on, so status() has to run before line(), which
 * hands lines to streamLine() unless an error body is being collected.
 */
#include "core/HalfWorld/Planning/ServiceAttempt.h"

#include "platform/text/Text.h"

namespace dioravel {

ServiceAttempt::ServiceAttempt(bool mayRetry, std::size_t errorCharacters)
    : m_mayRetry(mayRetry)
    , m_errorCharacters(errorCharacters)
{
}

bool ServiceAttempt::isRetried(int status) { return status == 429 || status == 500 || status == 502 || status == 503 || status == 529; }

bool ServiceAttempt::status(int code)
{
    statusCode = code;
    if (code == 200)
        mode = Mode::stream;
    else if (isRetried(code) && m_mayRetry)
        mode = Mode::retry;
    else
        mode = Mode::errorBody;
    return mode != Mode::retry;
}

bool ServiceAttempt::line(std::string_view line)
{
    if (mode != Mode::errorBody)
        return streamLine(line);
    collected += line;
    // Tested after appending, so the text can overrun the limit by part of a line.
    return Text::graphemeCount(collected) < m_errorCharacters;
}

}
