/*
 * Turns environment variables into a typed configuration. fromEnvironment() builds a fresh one
 * through small readers that differ in what they count as set; stored() holds the shared copy,
 * which current() hands out and reload() overwrites. A change to the environment after the first
 * current() therefore stays unseen until reload().
 */
#include "platform/base/RunConfig.h"

#include <cstdlib>

namespace dioravel {

namespace {

// Unset gives absent, set but empty gives an empty string. The copy matters too: a later change to
// the environment may alter the storage getenv points to.
std::optional<std::string> text(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// Presence alone counts, so a variable set to "0" still turns the flag on.
bool flag(const char* name) { return std::getenv(name) != nullptr; }

// The text must match exactly: with "1" wanted, "true" gives false, as does an unset variable.
bool equals(const char* name, std::string_view wanted)
{
    const char* value = std::getenv(name);
    return value && value == wanted;
}

// The first call reads the environment; if threads race for it, one builds the configuration and
// the others wait.
RunConfig& stored()
{
    static RunConfig config = RunConfig::fromEnvironment();
    return config;
}

}

const std::optional<std::string>& RunConfig::apiKey(std::string_view name) const
{
    // Static, because a reference to it is returned.
    static const std::optional<std::string> none;
    if (name == "ANTHROPIC_API_KEY")
        return anthropicApiKey;
    if (name == "PIXELLAB_API_KEY")
        return pixellabApiKey;
    if (name == "GEMINI_API_KEY")
        return geminiApiKey;
    return none;
}

RunConfig RunConfig::fromEnvironment()
{
    RunConfig config;
    config.defaultsFile = text("HAVRELLE_DEFAULTS_FILE");
    config.worlds2d = text("HAVRELLE_WORLDS2D");
    config.propsCache = text("HAVRELLE_PROPS_CACHE");
    config.library = text("HAVRELLE_LIBRARY");
    config.kestrowWorld = text("HAVRELLE_KESTROW_WORLD");
    config.moodFile = text("HAVRELLE_MOOD_FILE");
    config.desktop = text("HAVRELLE_DESKTOP");
    config.screens = text("HAVRELLE_SCREENS");
    config.displayBackend = text("HAVRELLE_DISPLAY_BACKEND");
    config.scale = text("HAVRELLE_SCALE");
    config.skyHour = text("HAVRELLE_SKY_HOUR");
    config.clockHour = text("HAVRELLE_CLOCK_HOUR");
    config.ambienceDensity = text("HAVRELLE_AMBIENCE_DENSITY");
    config.followCamera = equals("HAVRELLE_FOLLOW_CAMERA", "1");
    config.foreground = flag("HAVRELLE_FOREGROUND");
    config.noPostFX = flag("HAVRELLE_NO_POSTFX");
    config.snapshotZBand = text("HAVRELLE_SNAPSHOT_ZBAND");
    config.snapshotLayer = text("HAVRELLE_SNAPSHOT_LAYER");
    // Reversed sense: "0" makes this true, while unset or other text leaves the soundtrack on.
    config.soundtrackOff = equals("HAVRELLE_SOUNDTRACK", "0");
    config.soundOnly = text("HAVRELLE_SOUND_ONLY");
    config.soundTiming = flag("HAVRELLE_SOUND_TIMING");
    config.timing = flag("HAVRELLE_TIMING");
    config.strict = flag("HAVRELLE_STRICT");
    config.glideLog = flag("HAVRELLE_GLIDE_LOG");
    config.noAvx2 = flag("HAVRELLE_NO_AVX2");
    config.offline = flag("HAVRELLE_OFFLINE");
    config.voiceModel = text("HAVRELLE_VOICE_MODEL");
    config.layoutModel = text("HAVRELLE_LAYOUT_MODEL");
    config.plannerModel = text("HAVRELLE_PLANNER_MODEL");
    config.scheduleModel = text("HAVRELLE_SCHEDULE_MODEL");
    config.launched = flag("HAVRELLE_LAUNCHED");
    config.responsible = flag("HAVRELLE_RESPONSIBLE");
    config.anthropicApiKey = text("ANTHROPIC_API_KEY");
    config.anthropicBaseUrl = text("ANTHROPIC_BASE_URL");
    config.pixellabApiKey = text("PIXELLAB_API_KEY");
    config.geminiApiKey = text("GEMINI_API_KEY");
    config.ollamaUrl = text("OLLAMA_URL");
    return config;
}

const RunConfig& RunConfig::current() { return stored(); }

// Assigned in place: references from current() stay valid and show the new values, but pointers
// into the old strings may not survive.
void RunConfig::reload() { stored() = fromEnvironment(); }

}
