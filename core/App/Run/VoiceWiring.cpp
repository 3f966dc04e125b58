#include "core/App/Run/VoiceWiring.h"

#include "core/App/Run/AppDelegate.h"
#include "core/App/Run/DelegateServices.h"
#include "core/App/Run/MoodWeather.h"
#include "core/App/Run/PrivacyGuard.h"
#include "core/Voice/VoiceMoodController.h"

#include <unistd.h>

namespace dioravel {

void VoiceWeather::moodJudged(ChatMood mood, double score)
{
    auto alive = m_delegate.lock();
    MoodWeather::apply(mood, score, alive ? (*alive)->wallpapers() : std::vector<std::shared_ptr<WallpaperScene>>());
}

namespace VoiceWiring {

void install(DelegateServices& services, VoiceMoodController& voice, VoiceWeather& weather)
{
    voice.setListener(&weather);
    services.connectVoice = [&weather](AppDelegate& delegate) { weather.follow(delegate.handle()); };
    services.analyzeVoice = [&voice](const std::string& text, std::function<void()> judged) { voice.analyze(text, std::move(judged)); };
}

bool canRequest()
{
    // The usage texts are built into the program itself, which is its own bundle here.
    return PrivacyGuard::canRequest({ "NSMicrophoneUsageDescription", "NSSpeechRecognitionUsageDescription" }, Responsibility::lookUp(),
        getpid(), true);
}

}

}
