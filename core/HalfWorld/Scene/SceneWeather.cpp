/*
 * Connects the weather layer to the scene: the layer is made, hung on the camera node with its
 * first mood, joined to the soundtrack if there is one, and then stepped with the scene.
 * makeWeather has to come first, since addWeather and hearWeather use the layer at once. While
 * weatherOverride is set, neither the mood file's later news nor followMood changes the mood.
 */
#include "core/HalfWorld/Scene/HalfWorldScene.h"

#include "core/HalfWorld/Scene/SceneNodes.h"
#include "core/Sound/MoodSoundtrack.h"

namespace dioravel {

namespace {

constexpr double moodPollSeconds = 1.5;

}

void HalfWorldScene::makeWeather()
{
    // Heard through the soundtrack only once presented (hearWeather): the soundtrack lives on the
    // main thread.
    WeatherLayer::Services services { nullptr, nullptr, m_settings.skyEnabled };
    weather = std::make_shared<WeatherLayer>(size, theme.spec.snow, services);
    weather->allowsAurora = theme.spec.layout != WorldSpec::Layout::baked;
}

void HalfWorldScene::addWeather()
{
    m_camera.node->addChild(SceneNodes::tagLayer(weather->node(), "effects"));
    if (m_settings.moodFile)
        moodFeed.emplace(*m_settings.moodFile);
    m_firstMood = weatherOverride;
    // Polled once here so that a mood already in the file shows from the start, not after the
    // first timer run.
    if (!m_firstMood && moodFeed)
        m_firstMood = moodFeed->poll();
    if (m_firstMood)
        weather->set(m_firstMood->mood, m_firstMood->intensity, true);
}

void HalfWorldScene::hearWeather()
{
    MoodSoundtrack* soundtrack = m_settings.soundtrack;
    if (!soundtrack)
        return;
    weather->hearThrough(soundtrack);
    // The first mood was shown before anything heard it.
    if (m_firstMood)
        soundtrack->setMood(m_firstMood->mood, m_firstMood->intensity);
}

void HalfWorldScene::updateWeather(double dt)
{
    if (!weather)
        return;
    if (!weatherOverride && moodFeed) {
        moodPollTimer -= dt;
        if (moodPollTimer <= 0) {
            // Set anew rather than added to, so late polls are not caught up: at steps of 1/60
            // this is about 90 frames.
            moodPollTimer = moodPollSeconds;
            if (std::optional<MoodReading> news = moodFeed->poll())
                weather->set(news->mood, news->intensity, false);
        }
    }
    weather->sunlight = sunlight();
    weather->update(dt, m_camera.node->position());
    keepDepths();
    double snow = weather->look().baseSnow;
    for (const SceneParticles::Flake& flake : m_particles.flakes) {
        flake.node->setHidden(snow < 0.01);
        flake.node->setAlpha(snow);
    }
}

// Returns whether the mood was taken.
bool HalfWorldScene::followMood(ChatMood mood, double intensity)
{
    if (weatherOverride || !weather)
        return false;
    weather->set(mood, intensity, false);
    return true;
}

}
