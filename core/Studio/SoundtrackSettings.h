#pragma once

#include <functional>

namespace dioravel {

class MoodSoundtrack;

// The soundtrack's switch and volume as the studio's soundtrack card shows them: every write goes
// through to the soundtrack when it differs from what the soundtrack holds, and the soundtrack's
// own changes (its clamped volume, a switch from the tray menu) come back through its change
// signal. Main thread only.
class SoundtrackSettings {
public:
    // The soundtrack must outlive this.
    explicit SoundtrackSettings(MoodSoundtrack& soundtrack);
    ~SoundtrackSettings();
    SoundtrackSettings(const SoundtrackSettings&) = delete;
    SoundtrackSettings& operator=(const SoundtrackSettings&) = delete;

    bool enabled() const { return m_enabled; }
    double volume() const { return m_volume; }
    void setEnabled(bool enabled);
    void setVolume(double volume);

    // Told whenever a field changes.
    void onChange(std::function<void()> observer) { m_onChange = std::move(observer); }

private:
    void follow();

    MoodSoundtrack& m_soundtrack;
    bool m_enabled;
    double m_volume;
    int m_observer;
    std::function<void()> m_onChange;
};

}
