#include "core/Sound/MoodSoundtrack.h"

#include "core/Sound/MoodLoudness.h"
#include "platform/audio/AlsaAudioDevice.h"
#include "platform/base/Log.h"
#include "platform/base/RunConfig.h"
#include "platform/files/Defaults.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/RandomSource.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

namespace dioravel {

namespace {

constexpr double idleCheckInterval = 1;
constexpr double pauseAfterSilence = 4;
constexpr double thunderSpacing = 2.2;

}

double storedSoundtrackVolume(const Defaults& defaults)
{
    std::optional<nlohmann::json> stored = defaults.value(
        MoodSoundtrack::volumeKey, [](const nlohmann::json& value) { return value.is_number(); }, "not a number", "0.6");
    if (!stored)
        return MoodSoundtrack::defaultVolume;
    double volume = stored->get<double>();
    if (!std::isfinite(volume))
        return MoodSoundtrack::defaultVolume;
    return std::clamp(volume, 0.0, 1.0);
}

MoodSoundtrack& MoodSoundtrack::shared()
{
    // The run's one soundtrack draws its thunder from a system source of its own.
    static const std::unique_ptr<RandomSource> thunderDraws = RandomSource::makeSystem();
    static MoodSoundtrack soundtrack(Services {
        Defaults::shared(),
        MainQueue::shared(),
        *thunderDraws,
        [] { return std::make_unique<AlsaAudioDevice>(int(sampleRate)); },
        RunConfig::current().soundtrackOff,
    });
    return soundtrack;
}

MoodSoundtrack::MoodSoundtrack(Services services)
    : m_services(std::move(services))
    , m_lastThunder(-std::numeric_limits<double>::infinity())
{
    if (m_services.offForThisRun) {
        m_enabled = false;
    } else {
        std::optional<nlohmann::json> stored = m_services.defaults.value(
            enabledKey, [](const nlohmann::json& value) { return value.is_boolean(); }, "not true or false", "true");
        m_enabled = stored ? stored->get<bool>() : true;
    }
    m_volume = storedSoundtrackVolume(m_services.defaults);
}

MoodSoundtrack::~MoodSoundtrack()
{
    m_idleTimer.cancel();
    m_device.reset(); // stops the output thread before the synthesizers go
}

int MoodSoundtrack::styleSlot(ChatMood mood)
{
    // The mood of each music track, in the order of MusicStyle::all.
    static constexpr std::array<ChatMood, 8> trackMoods { ChatMood::neutral, ChatMood::calm, ChatMood::happy,
        ChatMood::excited, ChatMood::love, ChatMood::sad, ChatMood::anxious, ChatMood::angry };
    const auto track = std::find(trackMoods.begin(), trackMoods.end(), mood);
    return SoundControls::firstStyle + int(track == trackMoods.end() ? 0 : track - trackMoods.begin());
}

bool MoodSoundtrack::soundOn() const
{
    return m_enabled && !m_paused && m_listeners > 0 && m_mood;
}

void MoodSoundtrack::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    m_services.defaults.setBoolean(enabledKey, enabled);
    refresh();
    announceChange();
}

void MoodSoundtrack::setVolume(double volume)
{
    m_volume = std::isnan(volume) ? 0 : std::clamp(volume, 0.0, 1.0);
    m_services.defaults.setNumber(volumeKey, m_volume);
    m_mixer.setVolume(m_volume);
    announceChange();
}

void MoodSoundtrack::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    refresh();
}

void MoodSoundtrack::addListener()
{
    ++m_listeners;
    refresh();
}

void MoodSoundtrack::removeListener()
{
    m_listeners = std::max(0, m_listeners - 1);
    refresh();
}

void MoodSoundtrack::setMood(ChatMood mood, double intensity)
{
    if (m_mood == mood && std::abs(m_intensity - intensity) < 0.01)
        return;
    m_mood = mood;
    m_intensity = intensity;
    m_controls.setValue(SoundControls::intensity, intensity);
    for (int i = 0; i < SoundControls::styleCount; ++i)
        m_controls.setValue(SoundControls::firstStyle + i, 0);
    m_controls.setValue(styleSlot(mood), 1);
    m_mixer.setLevel(MoodLoudness::trim(mood));
    refresh();
}

void MoodSoundtrack::thunder()
{
    double now = m_services.queue.now();
    if (now - m_lastThunder <= thunderSpacing || m_controls.value(SoundControls::gate) <= 0)
        return;
    m_lastThunder = now;
    double u1 = m_services.random.uniform(0, 1);
    double u2 = m_services.random.uniform(0, 1);
    double u3 = m_services.random.uniform(0, 1);
    // A far thunder also comes later. What is mixed now is heard only after the sound the output
    // already holds, so the thunder is queued that much sooner to follow its flash in time.
    double afterFlash = 0.12 + 1.9 * u1;
    double queued = m_device ? m_device->latency() : 0;
    m_controls.queueThunder({ std::max(0.0, afterFlash - queued), u1, -0.6 + 1.2 * u2, 3.5 + 3.5 * u3 });
}

void MoodSoundtrack::refresh()
{
    bool on = soundOn();
    m_controls.setValue(SoundControls::gate, on ? 1 : 0);
    if (on) {
        m_silentSince.reset();
        m_idleTimer.cancel();
        startOutput();
    } else if (m_device && m_device->running() && !m_silentSince) {
        m_silentSince = m_services.queue.now();
        // Looked at once the music has faded, so that nothing wakes for it while sound plays or
        // after the output is paused.
        m_idleTimer = m_services.queue.after(pauseAfterSilence + idleCheckInterval, [this] { checkIdle(); });
    }
}

void MoodSoundtrack::checkIdle()
{
    if (!m_silentSince || m_services.queue.now() - *m_silentSince <= pauseAfterSilence || !m_device)
        return;
    // By now the music has faded out (2 s) and the weather sound has fallen (1.5 s time constant).
    if (m_device->running())
        m_device->pause();
    m_silentSince.reset();
}

void MoodSoundtrack::startOutput()
{
    if (m_device) {
        if (!m_device->running())
            (void)m_device->resume(); // a paused or dropped output comes back; a failure waits for the next try
        return;
    }
    std::unique_ptr<AudioDevice> device = m_services.makeDevice();
    m_mixer.setVolume(m_volume);
    Result<void> started = device->start(m_mixer);
    if (!started) {
        // Said once per cause: every later refresh tries again, quietly.
        if (started.error().message != m_lastFailure) {
            m_lastFailure = started.error().message;
            Log::tagged("havrelle", "soundtrack: audio output failed to start (" + m_lastFailure + ")");
        }
        return;
    }
    m_device = std::move(device);
}

int MoodSoundtrack::observeChanges(Observer observer)
{
    int id = m_nextObserver++;
    m_observers.emplace(id, std::move(observer));
    return id;
}

void MoodSoundtrack::stopObserving(int id)
{
    m_observers.erase(id);
}

void MoodSoundtrack::announceChange()
{
    auto observers = m_observers; // an observer may stop observing while it is told
    for (auto& [id, observer] : observers)
        observer();
}

}
