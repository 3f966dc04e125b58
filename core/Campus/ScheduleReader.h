#pragma once

#include "core/Campus/Course.h"
#include "core/Campus/KestrowMap.h"
#include "core/Campus/ScheduleFailure.h"
#include "core/HalfWorld/ServiceKey/ServiceKey.h"
#include "platform/base/Result.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dioravel {

class HttpStream;
class MainQueue;

// Reads a schedule picture into courses through the hosted model service: one request, its
// answer read whole, no retry. Nothing is saved; the caller keeps the list.
namespace ScheduleReader {

struct Service {
    // The service's address; "/v1/messages" is added. Plain http only to this machine.
    std::string url { ServiceKey::hostedURL };
    // The key, or none; asked before the picture is looked at.
    std::function<std::optional<std::string>()> key;

    // The configured address (ServiceKey::serviceURL).
    static std::string configuredURL();
};

using Done = std::function<void(Result<std::vector<Course>, ScheduleFailure>)>;

// `done` is called once on the queue, never on the caller's stack. The exchange is returned so
// that a caller may cancel it; none when the request was never sent.
std::shared_ptr<HttpStream> read(MainQueue& queue, const Service& service, const std::filesystem::path& image,
    const KestrowMap& map, Done done);

}

}
