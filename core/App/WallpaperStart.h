#pragma once

namespace dioravel {
class MainQueue;
}

// The plain run of the main program: Ctrl+C is taken over by the main queue, and the wallpaper
// runs until it comes.
namespace dioravel::WallpaperStart {

// Runs `queue` until SIGINT, printing the running banner once the queue runs. Returns the exit
// status: 0 after Ctrl+C.
int run(MainQueue& queue, bool debugMode);

}
