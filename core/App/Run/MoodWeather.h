#pragma once

#include "core/World/ChatMood.h"
#include "core/World/WallpaperScene.h"

#include <memory>
#include <vector>

namespace dioravel {

// Pushes a freshly judged mood at once into every scene on screen that follows moods,
// instead of waiting for their next look at the mood file.
namespace MoodWeather {

// Fades the weather of every scene that follows moods (has its weather and no fixed mood) toward the
// mood (intensity: the score's magnitude in 0.35 ... 1, 0.6 when not finite), which hands it on to
// the soundtrack; prints "[voice] weather <mood> intensity <i> in <n> scene(s)" and gives n.
int apply(ChatMood mood, double score, const std::vector<std::shared_ptr<WallpaperScene>>& scenes);

}

}
