#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// What the environment says about one run, read in this one place. Every variable the program
// reads from its environment is listed here with its meaning; the rest of the program asks
// RunConfig::current() and never reads the environment by a name of this list.
namespace dioravel {

struct RunVariable {
    std::string_view name;
    std::string_view meaning;
};

// The list the README's table of variables is checked against, in its order.
inline constexpr std::array runVariables {
    RunVariable { "HAVRELLE_DEFAULTS_FILE", "path: the settings file instead of ~/.config/dioravel/defaults.json" },
    RunVariable { "HAVRELLE_WORLDS2D", "path: the folder of made worlds" },
    RunVariable { "HAVRELLE_PROPS_CACHE", "path: the folder of drawn-prop replies" },
    RunVariable { "HAVRELLE_LIBRARY", "path: the asset library folder" },
    RunVariable { "HAVRELLE_KESTROW_WORLD", "path: the campus folder" },
    RunVariable { "HAVRELLE_MOOD_FILE", "path: the mood file" },
    RunVariable { "HAVRELLE_DESKTOP", "path: the Desktop folder" },
    RunVariable { "HAVRELLE_SCREENS", "text: off-screen screens, such as 1440x900@2" },
    RunVariable { "HAVRELLE_DISPLAY_BACKEND", "x11 or wayland: forces one display backend" },
    RunVariable { "HAVRELLE_SCALE", "number: device pixels per point on X11" },
    RunVariable { "HAVRELLE_SKY_HOUR", "hour: pins the sky clock before anything else" },
    RunVariable { "HAVRELLE_CLOCK_HOUR", "hour: the sky clock when nothing else pins it" },
    RunVariable { "HAVRELLE_AMBIENCE_DENSITY", "number 0..1: how many ambient creatures" },
    RunVariable { "HAVRELLE_FOLLOW_CAMERA", "1: the camera follows the avatar" },
    RunVariable { "HAVRELLE_FOREGROUND", "flag: draws the silhouette strip in front" },
    RunVariable { "HAVRELLE_NO_POSTFX", "flag: turns the lighting effects of generated worlds off" },
    RunVariable { "HAVRELLE_SNAPSHOT_ZBAND", "lo,hi: the depth band a snapshot keeps" },
    RunVariable { "HAVRELLE_SNAPSHOT_LAYER", "name: the one layer a snapshot keeps" },
    RunVariable { "HAVRELLE_SOUNDTRACK", "0: no soundtrack for this run" },
    RunVariable { "HAVRELLE_SOUND_ONLY", "music or weather: the half an offline render keeps" },
    RunVariable { "HAVRELLE_SOUND_TIMING", "flag: prints how long each synthesizer took" },
    RunVariable { "HAVRELLE_TIMING", "flag: prints how long building a world took" },
    RunVariable { "HAVRELLE_STRICT", "flag: stops when a planned feature was not placed" },
    RunVariable { "HAVRELLE_GLIDE_LOG", "flag: prints each step of a folder glide" },
    RunVariable { "HAVRELLE_NO_AVX2", "flag: the plain code paths even where the processor has AVX2" },
    RunVariable { "HAVRELLE_OFFLINE", "flag: no hosted-model request at all" },
    RunVariable { "HAVRELLE_VOICE_MODEL", "name: the local model that judges the voice mood" },
    RunVariable { "HAVRELLE_LAYOUT_MODEL", "name: the hosted model that lays worlds out" },
    RunVariable { "HAVRELLE_PLANNER_MODEL", "name: the hosted model that plans worlds" },
    RunVariable { "HAVRELLE_SCHEDULE_MODEL", "name: the hosted model that reads class schedules" },
    RunVariable { "HAVRELLE_LAUNCHED", "flag, set by the program: started by the front door" },
    RunVariable { "HAVRELLE_RESPONSIBLE", "flag, set by the program: already responsible for itself" },
    RunVariable { "ANTHROPIC_API_KEY", "key: the hosted model service" },
    RunVariable { "ANTHROPIC_BASE_URL", "URL: where every hosted-model request goes" },
    RunVariable { "PIXELLAB_API_KEY", "key: the avatar service" },
    RunVariable { "GEMINI_API_KEY", "key: the painting service" },
    RunVariable { "OLLAMA_URL", "URL: the local model server" },
};

// A flag counts when set to anything, even empty; a text is kept as it stands when set, even empty,
// and each user decides what an empty one means.
struct RunConfig {
    std::optional<std::string> defaultsFile;
    std::optional<std::string> worlds2d;
    std::optional<std::string> propsCache;
    std::optional<std::string> library;
    std::optional<std::string> kestrowWorld;
    std::optional<std::string> moodFile;
    std::optional<std::string> desktop;
    std::optional<std::string> screens;
    std::optional<std::string> displayBackend;
    std::optional<std::string> scale;
    std::optional<std::string> skyHour;
    std::optional<std::string> clockHour;
    std::optional<std::string> ambienceDensity;
    bool followCamera = false;
    bool foreground = false;
    bool noPostFX = false;
    std::optional<std::string> snapshotZBand;
    std::optional<std::string> snapshotLayer;
    bool soundtrackOff = false;
    std::optional<std::string> soundOnly;
    bool soundTiming = false;
    bool timing = false;
    bool strict = false;
    bool glideLog = false;
    bool noAvx2 = false;
    bool offline = false;
    std::optional<std::string> voiceModel;
    std::optional<std::string> layoutModel;
    std::optional<std::string> plannerModel;
    std::optional<std::string> scheduleModel;
    bool launched = false;
    bool responsible = false;
    std::optional<std::string> anthropicApiKey;
    std::optional<std::string> anthropicBaseUrl;
    std::optional<std::string> pixellabApiKey;
    std::optional<std::string> geminiApiKey;
    std::optional<std::string> ollamaUrl;

    // The service key variable `name` (one of the *_API_KEY of the list); absent for another name.
    const std::optional<std::string>& apiKey(std::string_view name) const;

    // The variables of the list as the environment holds them now.
    static RunConfig fromEnvironment();
    // This run's configuration, read from the environment on first use.
    static const RunConfig& current();
    // Reads the environment again: once the program has set its own defaults into it, or a test a
    // variable. Not while other threads read current().
    static void reload();
};

}
