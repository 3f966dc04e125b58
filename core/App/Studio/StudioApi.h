#pragma once

#include "core/App/Settings/WallpaperWorld.h"
#include "platform/net/LocalServer.h"

#include <nlohmann/json_fwd.hpp>

#include <string_view>

namespace dioravel {

class StudioHost;

// The studio page's side of the server: the page's own files, the state the page shows and the
// actions it asks for, each a JSON POST under "api/". No key's value is ever part of an answer.
namespace StudioApi {

nlohmann::json state(const StudioHost& host);
// One line on what a world is, for the worlds whose name alone does not say it: empty otherwise.
std::string_view about(const WallpaperWorld& world);
// Reads the request on one of the server's workers (the JSON body, a photo's picture) without
// touching `host`, and returns what answers it on the main queue.
LocalServer::MainPart answer(StudioHost& host, LocalRequest request);

}

}
