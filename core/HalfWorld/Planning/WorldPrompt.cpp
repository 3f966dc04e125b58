/*
 * Makes a world spec from a prompt by one of two routes. spec() trims the prompt and, if a model
 * framework is present, asks onDeviceIdea() for an answer that blend() mixes with the keyword
 * presets; if that gives no idea, the presets and modifier words do the work alone. Either route
 * ends in WorldIdea::spec(), which applies the limits, so the ideas built here may hold
 * out-of-range counts.
 */
#include "core/HalfWorld/Planning/WorldPrompt.h"

#include "core/HalfWorld/Planning/Keywords.h"
#include "core/HalfWorld/Planning/OpaqueColour.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dioravel::WorldPrompt {

namespace {

// Indexed by case; biomeDefault (case 0) keeps the preset's colour.
constexpr std::array<std::uint32_t, 10> groundTones { 0, 0x8A9630, 0x7E7E3A, 0xA0A23C, 0xC9A86A, 0xB0704A, 0x5E7A3A, 0x5A5250, 0xDCE3EE, 0x6E6A80 };
constexpr std::array<std::uint32_t, 10> leafTones { 0, 0x768E2D, 0x4A7028, 0xC0702A, 0xA83A2A, 0xC8A030, 0xE29AB0, 0x8A6AB0, 0x3A8A7A, 0xE0E4E8 };
constexpr std::array<std::uint32_t, 6> waterTones { 0, 0x3A7F9E, 0x2E9AAE, 0x3E7A5A, 0x3E5A3A, 0xD0602A };
constexpr std::array<std::uint32_t, 8> accentTones { 0, 0x8E3530, 0x2E5A8E, 0xC89A30, 0x5A3A8E, 0x3A6E3A, 0xC86A2A, 0xE8E4D8 };

template<typename Tone, std::size_t N>
void applyTone(RGBA& colour, Tone tone, const std::array<std::uint32_t, N>& table)
{
    // The 0 at the head of each table is a filler that this test keeps from being used as a
    // colour.
    if (tone != Tone::biomeDefault)
        colour = opaque(table[std::size_t(tone)]);
}

// Half rounds up: the sum taken in integers, halved as a real.
std::int64_t average(std::int64_t a, std::int64_t b) { return std::int64_t(std::ceil(double(a + b) / 2)); }

bool saysSnowExactly(std::string_view prompt)
{
    static constexpr std::string_view words[] = { "snow", "snowy", "winter", "frozen", "icy", "ice", "arctic", "frost", "tundra", "christmas" };
    Keywords::WordSet set = Keywords::wordSet(prompt);
    // Looks up whole entries of the word set rather than searching the text for substrings.
    return std::any_of(std::begin(words), std::end(words), [&](std::string_view word) { return set.contains(std::string(word)); });
}

}

WorldIdea blend(const OnDevice::Idea& m, std::string_view prompt, RandomSource& random)
{
    // Two presets are in play: the one the prompt's words match decides only colours and snow,
    // while the one for the model's biome supplies the counts and shapes mixed in below.
    std::optional<WorldIdea> matched = Keywords::matched(prompt);
    const WorldIdea base = Keywords::biome(rawValue(m.biome));
    WorldIdea w;

    if (matched) {
        w.colors = matched->colors;
    } else {
        w.colors = base.colors;
        applyTone(w.colors.ground, m.ground, groundTones);
        applyTone(w.colors.leaves, m.leaves, leafTones);
        applyTone(w.colors.water, m.water, waterTones);
        applyTone(w.colors.accent, m.accent, accentTones);
    }
    // The prompt's own snow words win even over a matched preset without snow; the model's view
    // counts only when no preset matched.
    if (saysSnowExactly(prompt))
        w.snow = true;
    else if (matched)
        w.snow = matched->snow;
    else
        w.snow = m.biome == OnDevice::Biome::snow || m.snow || m.ground == OnDevice::GroundTone::snow;

    w.name = m.name;
    w.frozenSea = m.frozenSea;
    // The enum casts here and below go by number, so the cases on both sides must keep the same
    // order.
    w.sea = WorldSpec::SeaSide(int(m.sea));
    // A model's 8 against a preset's 3 becomes 6, since 5.5 rounds up.
    w.terraces = average(m.terraces, base.terraces);
    w.paving = average(m.paving, base.paving);
    w.iceSheets = average(m.iceSheets, base.iceSheets);
    w.treeCount = average(m.treeCount, base.treeCount);
    w.bushCount = average(m.bushCount, base.bushCount);
    w.clutter = average(m.clutter, base.clutter);
    w.ruins = average(m.ruins, base.ruins);
    w.rocks = average(m.rocks, base.rocks);
    w.flowers = average(m.flowers, base.flowers);
    w.plaza = m.plaza || base.plaza;
    w.streets = m.streets || base.streets;
    w.windows = m.windows == OnDevice::Windows::none ? base.windows : WorldSpec::Windows(int(m.windows));
    // Unlike windows and bushes, the trees have no value that falls back to the preset's.
    w.trees = WorldSpec::Trees(int(m.trees));
    w.bushes = m.bushes == OnDevice::Bushes::none ? base.bushes : WorldSpec::Bushes(int(m.bushes));
    w.features = base.features;
    for (const OnDevice::FeatureCount& feature : m.features) {
        // A kind the preset lacks starts at 0, and repeats take the largest count, not the sum: 2
        // and then 5 give 5.
        std::int64_t& count = w.features[WorldIdea::Kind(int(feature.kind))];
        count = std::max(count, feature.count);
    }
    w.walls = m.cliffs || base.walls == WorldSpec::Walls::cliff ? WorldSpec::Walls::cliff : WorldSpec::Walls::brick;
    w.wallHeight = std::max(m.wallHeight, base.wallHeight);
    // Needs both snow and trees settled, so it cannot move above either.
    if (w.snow && w.trees == WorldSpec::Trees::leafy)
        w.trees = WorldSpec::Trees::pine;
    Keywords::applyModifiers(w, prompt, true, random);
    return w;
}

Result<std::optional<WorldIdea>> onDeviceIdea(std::string_view prompt, RandomSource& random, OnDeviceModel& model)
{
    // No model is an empty success, which callers can tell apart from a failed request.
    if (model.availability() != OnDeviceModel::Availability::available)
        return std::optional<WorldIdea> {};
    std::string request(OnDevice::promptPrefix);
    request += prompt;
    Result<OnDevice::Idea> answer = model.respond(OnDevice::instructions, request);
    if (!answer)
        return answer.error();
    return std::optional<WorldIdea>(blend(*answer, prompt, random));
}

Made spec(std::string_view prompt, RandomSource& random, OnDeviceModel& model)
{
    std::string_view trimmed = Text::trimmingWhitespaceAndNewlines(prompt);
    if (model.availability() != OnDeviceModel::Availability::frameworkAbsent) {
        Result<std::optional<WorldIdea>> idea = onDeviceIdea(trimmed, random, model);
        // An error and an empty idea both fall through to the keywords, and neither has drawn from
        // random by then.
        if (idea && *idea)
            return { (*idea)->spec(trimmed, random), Source::onDevice };
    }
    WorldIdea idea = Keywords::matched(trimmed).value_or(Keywords::meadow());
    Keywords::applyModifiers(idea, trimmed, false, random);
    return { idea.spec(trimmed, random), Source::keywords };
}

std::string modelStatus(const OnDeviceModel& model)
{
    switch (model.availability()) {
    case OnDeviceModel::Availability::frameworkAbsent:
        return "no on-device model on Linux; using keywords";
    case OnDeviceModel::Availability::available:
        return "on-device model ready";
    case OnDeviceModel::Availability::unavailable:
        // Leaves the switch for the shared return below, the only status that carries the model's
        // reason.
        break;
    }
    return "on-device model unavailable (" + model.unavailableReason() + "); using keywords";
}

}
