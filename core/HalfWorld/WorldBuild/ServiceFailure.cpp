/*
 * Turns a planner failure into a sentence for the user, or into nothing when there is nothing to
 * tell. The failure's domain decides how its code is read: as one of the planner's own codes or an
 * HTTP status, or else as a transport failure of the HTTP stream.
 */
#include "core/HalfWorld/WorldBuild/ServiceFailure.h"

#include "platform/net/HttpStream.h"

namespace dioravel::WorldBuild {

namespace {

// These two share one number field with HTTP statuses, so they must stay clear of the status
// range.
constexpr int noKey = 1;
constexpr int errorEvent = 2;

std::string withDetail(std::string text, const std::string& detail)
{
    return detail.empty() ? text : text + " (" + detail + ")";
}

}

// The views point at string literals and stay valid for the whole run.
std::string_view statusName(int status)
{
    switch (status) {
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 408:
        return "Request Timeout";
    case 413:
        return "Content Too Large";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    case 529:
        return "Overloaded";
    default:
        return {};
    }
}

std::optional<std::string> serviceFailure(const LayoutPlanner::Failure& failure)
{
    if (failure.domain == "LayoutPlanner") {
        // Must be tested before the status sentence, which would otherwise report code 1 as an
        // answer of the service.
        if (failure.code == noKey)
            return std::nullopt;
        if (failure.code == errorEvent)
            return withDetail("the world service stopped with an error", failure.description);
        // A status without a known name is told by number alone: 418 gives "the world service
        // answered 418".
        std::string_view name = statusName(failure.code);
        return "the world service answered " + std::to_string(failure.code) + (name.empty() ? "" : " " + std::string(name));
    }
    switch (HttpStream::Failure(failure.code)) {
    case HttpStream::Failure::timedOut:
        return withDetail("the world service did not answer in time", failure.description);
    case HttpStream::Failure::refused:
        return withDetail("the world service's address was refused", failure.description);
    case HttpStream::Failure::network:
        return withDetail("the world service could not be reached", failure.description);
    case HttpStream::Failure::tooLarge:
        return withDetail("the world service's reply was too large", failure.description);
    // Listed one by one instead of under a default, so a compiler that checks switches can point
    // out a new failure kind.
    case HttpStream::Failure::none:
    case HttpStream::Failure::cancelled:
    case HttpStream::Failure::stopped:
        break;
    }
    return std::nullopt;
}

}
