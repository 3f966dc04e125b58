#pragma once

#include <filesystem>
#include <functional>

namespace dioravel {

// Opens a Desktop item with the user's own program for it, through xdg-open found on PATH. The
// child runs on its own; a thread of ours waits for it, so none is left a zombie. `finished`
// hears its exit status (127 when it could not start), on that thread.
namespace ItemOpener {

void open(const std::filesystem::path& item, std::function<void(int status)> finished = {});

}

}
