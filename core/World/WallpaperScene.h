#pragma once

#include "platform/stage/Scene.h"

#include <memory>
#include <string>

namespace dioravel {

// A scene ready to present, the zoom to present it with, and what it shows for the export's line.
struct WallpaperScene {
    std::shared_ptr<Scene> scene;
    int zoom = 0;
    std::string label;
};

}
