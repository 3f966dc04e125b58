#include "core/App/Run/MoodWeather.h"

#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "platform/base/Log.h"

#include <cstdio>

namespace dioravel::MoodWeather {

int apply(ChatMood mood, double score, const std::vector<std::shared_ptr<Scene>>& scenes)
{
    double intensity = ChatMoods::intensity(score);
    int count = 0;
    for (const auto& scene : scenes) {
        auto* topDown = dynamic_cast<HalfWorldScene*>(scene.get());
        if (!topDown || topDown->weatherOverride || !topDown->weather)
            continue;
        topDown->weather->set(mood, intensity, false);
        ++count;
    }
    char line[96];
    std::snprintf(line, sizeof line, "weather %s intensity %.2f in %d scene(s)", ChatMoods::name(mood).data(), intensity, count);
    Log::tagged("voice", line);
    return count;
}

}
