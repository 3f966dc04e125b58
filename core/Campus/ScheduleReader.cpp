/*
 * Runs one schedule reading from picture to courses. The key is checked first, then the picture is
 * loaded, then the request is built and posted; a failure in the first two steps ends the reading
 * before anything is sent. The reply goes through ScheduleReply::decode, and either outcome
 * reaches the caller through done.
 */
#include "core/Campus/ScheduleReader.h"

#include "core/Campus/ScheduleReply.h"
#include "core/Campus/ScheduleRequest.h"
#include "core/HalfWorld/ServiceKey/ServiceKey.h"
#include "platform/net/HttpBody.h"
#include "platform/runloop/MainQueue.h"

#include <cstdlib>

namespace dioravel::ScheduleReader {

namespace {

// A key must never reach a text that is shown or logged.
std::string withoutKey(std::string text, const std::string& key)
{
    // The empty-key test comes first because find() matches an empty string at once, and the loop
    // would then not end.
    for (std::size_t at = text.find(key); !key.empty() && at != std::string::npos; at = text.find(key, at))
        text.replace(at, key.size(), "[key]");
    return text;
}

}

std::string Service::configuredURL()
{
    return ServiceKey::serviceURL();
}

std::shared_ptr<HttpStream> read(MainQueue& queue, const Service& service, const std::filesystem::path& image,
    const KestrowMap& map, Done done)
{
    // Posting keeps done off the caller's stack even for failures found at once. It moves done
    // away, so each use must return straight after, as those below do.
    auto fail = [&queue, &done](ScheduleFailure failure) {
        queue.post([done = std::move(done), failure = std::move(failure)] { done(failure); });
        return nullptr;
    };
    std::optional<std::string> key = ServiceKey::usable(service.key ? service.key() : std::nullopt);
    if (!key)
        return fail(ScheduleFailure { ScheduleFailure::Kind::noKey });
    Result<SchedulePicture, ScheduleFailure> picture = SchedulePicture::fromFile(image);
    if (!picture)
        return fail(picture.error());

    // The prompt offers the map's own names, the same ones the reply's buildings are matched
    // against later.
    std::vector<std::string> names;
    for (const KestrowMap::Building& building : map.places().buildings)
        names.push_back(building.name);
    HttpRequest request;
    request.url = service.url + "/v1/messages";
    request.headers = { { "x-api-key", *key }, { "anthropic-version", "2023-06-01" },
        { "anthropic-beta", "server-side-fallback-2026-07-01" }, { "content-type", "application/json" } };
    request.body = ScheduleRequest::body(*picture, names);
    // The reply comes whole at the end, so the idle time is the whole time too.
    request.idleTimeout = ScheduleRequest::timeoutSeconds;
    request.totalTimeout = ScheduleRequest::timeoutSeconds;
    // The map is captured by reference and read when the reply arrives, so it must outlive the
    // exchange; key and done are owned by the callback.
    return HttpBody::post(queue, std::move(request),
        [&map, key = std::move(*key), done = std::move(done)](HttpBody::Reply reply) {
            if (reply.failure != HttpStream::Failure::none) {
                done(ScheduleFailure { ScheduleFailure::Kind::transport, 0, 0, withoutKey(reply.message, key) });
                return;
            }
            Result<std::vector<Course>, ScheduleFailure> courses = ScheduleReply::decode(reply.status, reply.body, map);
            // An http failure quotes the start of the service's body, which might repeat the key.
            if (!courses && courses.error().kind == ScheduleFailure::Kind::http) {
                ScheduleFailure failure = courses.error();
                failure.text = withoutKey(failure.text, key);
                done(failure);
                return;
            }
            done(std::move(courses));
        });
}

}
