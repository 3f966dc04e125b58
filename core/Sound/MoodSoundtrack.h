#pragma once

#include "core/Sound/AmbienceSynth.h"
#include "core/Sound/MusicSynth.h"
#include "core/Sound/SoundControls.h"
#include "core/World/ChatMood.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMixer.h"
#include "platform/runloop/SourceHandle.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

namespace dioravel {

class Defaults;
class MainQueue;
class RandomSource;

// The soundtrack of the current chat mood: music and weather sound synthesized on the machine.
// It plays while the user's switch is on, the wallpaper is not paused, at least one weather
// layer listens and a mood has been set; it steers the synthesizers through the shared controls,
// starts the output on first need and pauses it after 4 s of silence. Main thread only; the
// synthesizers run on the output's thread and share nothing else with this.
class MoodSoundtrack {
public:
    static constexpr std::string_view enabledKey = "havrelle.soundtrack.enabled";
    static constexpr std::string_view volumeKey = "havrelle.soundtrack.volume";
    static constexpr double defaultVolume = 0.6;
    static constexpr double sampleRate = 44100;

    struct Services {
        Defaults& defaults;
        MainQueue& queue; // the idle check's timer and the time of day
        RandomSource& random; // where each thunder falls
        std::function<std::unique_ptr<AudioDevice>()> makeDevice;
        bool offForThisRun = false; // HAVRELLE_SOUNDTRACK=0: off without touching the stored switch
    };

    // The process's soundtrack, on the ALSA output; made on first use (on the main thread).
    static MoodSoundtrack& shared();

    explicit MoodSoundtrack(Services services);
    ~MoodSoundtrack();
    MoodSoundtrack(const MoodSoundtrack&) = delete;
    MoodSoundtrack& operator=(const MoodSoundtrack&) = delete;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    double volume() const { return m_volume; }
    // Clamped to 0 ... 1 (not a number: 0), stored, applied, announced: every time.
    void setVolume(double volume);
    bool paused() const { return m_paused; }
    void setPaused(bool paused);

    // Weather layers count themselves while they exist; the count never drops below 0.
    int listeners() const { return m_listeners; }
    void addListener();
    void removeListener();

    std::optional<ChatMood> mood() const { return m_mood; }
    double intensity() const { return m_intensity; }
    // Does nothing for the same mood within 0.01 of the same intensity.
    void setMood(ChatMood mood, double intensity);
    // Queues one thunder for the weather sound, at most one per 2.2 s and only while sound is on.
    void thunder();

    // The weather layers write the weather slots here every frame.
    SoundControls& controls() { return m_controls; }
    bool soundOn() const;
    bool outputRunning() const { return m_device && m_device->running(); }
    bool hasOutput() const { return m_device != nullptr; }

    // The soundtrack-changed signal: after the switch changes or the volume is set.
    using Observer = std::function<void()>;
    int observeChanges(Observer observer);
    void stopObserving(int id);

    // The slot of a mood's style weight.
    static int styleSlot(ChatMood mood);

private:
    void refresh();
    void startOutput();
    void checkIdle();
    void announceChange();

    Services m_services;
    bool m_enabled = true;
    double m_volume = defaultVolume;
    bool m_paused = false;
    std::optional<ChatMood> m_mood;
    double m_intensity = 0;
    SoundControls m_controls;
    MusicSynth m_music { sampleRate, m_controls };
    AmbienceSynth m_ambience { sampleRate, m_controls };
    AudioMixer m_mixer { m_music, m_ambience, sampleRate };
    std::unique_ptr<AudioDevice> m_device;
    int m_listeners = 0;
    std::optional<double> m_silentSince;
    SourceHandle m_idleTimer;
    double m_lastThunder;
    std::string m_lastFailure;
    std::map<int, Observer> m_observers;
    int m_nextObserver = 1;
};

// The stored volume as the soundtrack reads it: a number clamped to 0 ... 1, else 0.6.
double storedSoundtrackVolume(const Defaults& defaults);

}
