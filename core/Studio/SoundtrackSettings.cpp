/*
 * Mirrors the soundtrack's switch and volume in two fields and passes changes both ways. Setters
 * write to the soundtrack, while its change signal runs follow(), which feeds differing values
 * back through the same setters.
 */
#include "core/Studio/SoundtrackSettings.h"

#include "core/Sound/MoodSoundtrack.h"

namespace dioravel {

SoundtrackSettings::SoundtrackSettings(MoodSoundtrack& soundtrack)
    : m_soundtrack(soundtrack)
    , m_enabled(soundtrack.enabled())
    , m_volume(soundtrack.volume())
    , m_observer(soundtrack.observeChanges([this] { follow(); }))
{
}

SoundtrackSettings::~SoundtrackSettings() { m_soundtrack.stopObserving(m_observer); }

void SoundtrackSettings::setEnabled(bool enabled)
{
    bool changed = enabled != m_enabled;
    m_enabled = enabled;
    if (enabled != m_soundtrack.enabled())
        m_soundtrack.setEnabled(enabled);
    if (changed && m_onChange)
        m_onChange();
}

void SoundtrackSettings::setVolume(double volume)
{
    bool changed = volume != m_volume;
    // Stored before the soundtrack is called, so a follow() run from inside that call compares
    // against the new value and does not restore the old one.
    m_volume = volume;
    // A value the soundtrack clamps comes back through follow().
    if (volume != m_soundtrack.volume())
        m_soundtrack.setVolume(volume);
    if (changed && m_onChange)
        m_onChange();
}

void SoundtrackSettings::follow()
{
    if (m_soundtrack.enabled() != m_enabled)
        setEnabled(m_soundtrack.enabled());
    if (m_soundtrack.volume() != m_volume)
        setVolume(m_soundtrack.volume());
}

}
