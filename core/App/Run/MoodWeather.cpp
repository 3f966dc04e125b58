/*
 * Turns the score into one intensity, offers it with the mood to each scene, then logs and returns
 * how many took it.
 */
#include "core/App/Run/MoodWeather.h"

#include "platform/base/Log.h"

#include <cstdio>

namespace dioravel::MoodWeather {

int apply(ChatMood mood, double score, const std::vector<std::shared_ptr<WallpaperScene>>& scenes)
{
    double intensity = ChatMoods::intensity(score);
    int count = 0;
    for (const auto& scene : scenes) {
        // Null scenes and scenes without a follower are skipped; a follower whose followMood()
        // gives false is not counted.
        FollowsMoods* follower = scene ? scene->followsMoods() : nullptr;
        if (follower && follower->followMood(mood, intensity))
            ++count;
    }
    char line[96];
    std::snprintf(line, sizeof line, "weather %s intensity %.2f in %d scene(s)", ChatMoods::name(mood).data(), intensity, count);
    Log::tagged("voice", line);
    return count;
}

}
