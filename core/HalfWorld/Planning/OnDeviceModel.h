#pragma once

#include "core/Primitives/RawValue.h"
#include "platform/base/Result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

// The structured idea a language model on this machine fills in for a description.
namespace OnDevice {

enum class Sea { none,
    west,
    east };
enum class Windows { square,
    arched,
    none };
enum class Trees { leafy,
    pine,
    none };
enum class Bushes { leafy,
    berry,
    none };
enum class Biome { meadow,
    forest,
    autumn,
    desert,
    beach,
    snow,
    swamp,
    blossom,
    volcanic,
    ruins,
    fae,
    town,
    city,
    eastTemple,
    mountain };
enum class GroundTone { biomeDefault,
    green,
    olive,
    yellowGreen,
    sand,
    redSand,
    moss,
    ash,
    snow,
    violet };
enum class LeafTone { biomeDefault,
    green,
    deepGreen,
    orange,
    red,
    gold,
    pink,
    purple,
    teal,
    white };
enum class WaterTone { biomeDefault,
    blue,
    teal,
    green,
    murky,
    lava };
enum class AccentTone { biomeDefault,
    red,
    blue,
    gold,
    purple,
    green,
    orange,
    white };
enum class FeatureKind { cactus,
    palm,
    cottage,
    townhouse,
    tower,
    stall,
    pagoda,
    hall,
    torii,
    lantern,
    streetlamp,
    crag };

struct FeatureCount {
    FeatureKind kind = FeatureKind::cactus;
    std::int64_t count = 1;
};

struct Idea {
    std::string name;
    Biome biome = Biome::meadow;
    GroundTone ground = GroundTone::biomeDefault;
    LeafTone leaves = LeafTone::biomeDefault;
    WaterTone water = WaterTone::biomeDefault;
    AccentTone accent = AccentTone::biomeDefault;
    bool snow = false;
    Sea sea = Sea::none;
    bool frozenSea = false;
    std::int64_t terraces = 1;
    std::int64_t paving = 0;
    std::int64_t iceSheets = 0;
    bool plaza = false;
    Windows windows = Windows::square;
    Trees trees = Trees::leafy;
    std::int64_t treeCount = 0;
    Bushes bushes = Bushes::leafy;
    std::int64_t bushCount = 0;
    std::int64_t clutter = 0;
    std::int64_t ruins = 0;
    std::int64_t rocks = 0;
    std::int64_t flowers = 0;
    std::vector<FeatureCount> features;
    bool cliffs = false;
    std::int64_t wallHeight = 2;
    bool streets = false;
};

// The instructions of the model session, and what goes before the description in the request.
extern const std::string_view instructions;
inline constexpr std::string_view promptPrefix = "Describe this world: ";

}

// The seam to an on-device language model. This system has none: the default answers that the
// framework is absent, and every idea then comes from the keyword presets. Tests put a fake here.
class OnDeviceModel {
public:
    enum class Availability { frameworkAbsent,
        available,
        unavailable };

    virtual ~OnDeviceModel() = default;
    virtual Availability availability() const = 0;
    // The platform's own text of why the model is unavailable.
    virtual std::string unavailableReason() const { return {}; }
    // One guided request in a new session made with these instructions.
    virtual Result<OnDevice::Idea> respond(std::string_view instructions, std::string_view prompt) = 0;

    // The machine's model: on Linux, absent.
    static OnDeviceModel& system();
};

template<>
struct RawValueNames<OnDevice::Biome> {
    static constexpr std::array<std::string_view, 15> names { "meadow", "forest", "autumn", "desert", "beach", "snow", "swamp",
        "blossom", "volcanic", "ruins", "fae", "town", "city", "eastTemple", "mountain" };
};

}
