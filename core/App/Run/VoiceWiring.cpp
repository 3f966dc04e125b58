/*
 * Connects the voice mood controller to the wallpaper scenes. The constructor makes the weather
 * object the controller's listener, and connect then gives it the delegate whose wallpapers
 * receive the verdicts.
 */
#include "core/App/Run/VoiceWiring.h"

#include "core/App/Run/AppDelegate.h"
#include "core/App/Run/MoodWeather.h"
#include "core/App/Run/PrivacyGuard.h"
#include "core/Voice/VoiceMoodController.h"

#include <unistd.h>

namespace dioravel {

void VoiceWeather::moodJudged(ChatMood mood, double score)
{
    // When the lock fails, before connect or once the handle has expired, the mood is applied to
    // an empty list of scenes.
    auto alive = m_delegate.lock();
    MoodWeather::apply(mood, score, alive ? (*alive)->wallpapers() : std::vector<std::shared_ptr<WallpaperScene>>());
}

VoiceWiring::VoiceWiring(VoiceMoodController& voice, VoiceWeather& weather)
    : m_voice(voice)
    , m_weather(weather)
{
    m_voice.setListener(&m_weather);
}

void VoiceWiring::connect(AppDelegate& delegate) { m_weather.follow(delegate.handle()); }

void VoiceWiring::analyze(const std::string& text, std::function<void()> judged) { m_voice.analyze(text, std::move(judged)); }

bool VoiceWiring::canRequest()
{
    // The usage texts are built into the program itself, which is its own bundle here.
    return PrivacyGuard::canRequest({ "NSMicrophoneUsageDescription", "NSSpeechRecognitionUsageDescription" }, Responsibility::lookUp(),
        getpid(), true);
}

}
