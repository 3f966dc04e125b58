/*
 * Chooses a world's dressing from fixed rules with no random draw, so the same inputs give the
 * same choices. Extras, flora count and ambience branch on the context's primary biome; extras
 * then drop what the skeleton brings itself, and ambience adjusts by darkness, secondary biomes,
 * snow and words. The light is read from a description instead of a context, and its time values
 * use the names that ambience compares to tell whether the world is dark.
 */
#include "core/HalfWorld/Library/LibraryPicker.h"
#include "core/HalfWorld/MapGen/Skeletons.h"
#include "core/HalfWorld/Props/PropWords.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <utility>

namespace dioravel {

namespace {

using Spot = LibraryPicker::Spot;

// Whether the description's words hold an entry, or its padded text holds it as a phrase.
bool says(const std::set<std::string, std::less<>>& words, const std::string& padded, std::initializer_list<std::string_view> entries)
{
    // Single words match through the set, while an entry of several words, such as "first light",
    // is found in the padded text and needs a space on both sides there.
    return std::ranges::any_of(entries, [&](std::string_view e) { return words.contains(e) || padded.find(" " + std::string(e) + " ") != std::string::npos; });
}

}

// The wild flag affects the arctic list and the last branch; desert, village and lake give the
// same extras either way. A wild forest gets none.
std::vector<LibraryPicker::Extra> LibraryPicker::extras(const Context& context, bool wild, std::optional<std::string_view> skeleton, std::optional<std::string_view> prompt)
{
    const std::string_view primary = context.primary();
    std::vector<Extra> list;
    if (primary == "arctic") {
        list = { { "cairn", 1, Spot::open }, { "snowman", 1, Spot::open } };
        if (!wild)
            list.insert(list.end(), { { "signpost", 1, Spot::path }, { "lantern", 2, Spot::path } });
    } else if (primary == "desert") {
        list = { { "tent", 1, Spot::open }, { "campfire", 1, Spot::open } };
    } else if (primary == "village") {
        list = { { "well", 1, Spot::path }, { "signpost", 1, Spot::path }, { "mailbox", 2, Spot::path }, { "flowers", 4, Spot::open }, { "scarecrow", 1, Spot::field },
            { "fence", 3, Spot::field }, { "wheat", 4, Spot::field } };
    } else if (primary == "lake") {
        list = { { "lantern", 1, Spot::open } };
    } else if (!wild) {
        list = { { "well", 1, Spot::path }, { "signpost", 1, Spot::path }, { "flowers", 3, Spot::open } };
    }
    std::optional<Skeletons::Kind> kind = skeleton ? fromRawValue<Skeletons::Kind>(*skeleton) : std::nullopt;
    if (kind) {
        std::vector<Skeletons::DecorEntry> decor = Skeletons::decor(*kind, prompt);
        // An extra that the skeleton already has as decor is dropped, so it isn't listed twice. An
        // unknown skeleton name gives no kind and leaves the list whole.
        std::erase_if(list, [&](const Extra& e) { return std::ranges::any_of(decor, [&](const Skeletons::DecorEntry& d) { return d.name == e.phrase; }); });
    }
    return list;
}

int LibraryPicker::floraCount(const Context& context)
{
    const std::string_view primary = context.primary();
    if (primary == "forest")
        return 12;
    if (primary == "village")
        return 6;
    if (primary == "lake")
        return 5;
    if (primary == "arctic" || primary == "desert")
        return 0;
    return 4;
}

LibraryPicker::Light LibraryPicker::light(std::string_view description)
{
    std::set<std::string, std::less<>> words;
    for (std::string& w : PropLibrary::words(description))
        words.insert(std::move(w));
    // The spaces at both ends let a phrase match at the very start or end of the description.
    const std::string padded = " " + Text::lowercased(description) + " ";
    Light light;
    // The first matching time wins, so "from dawn to midnight" gives dawn.
    if (says(words, padded, { "dawn", "sunrise", "daybreak", "first light" }))
        light.time = "dawn";
    else if (says(words, padded, { "dusk", "sunset", "evening", "twilight", "sundown" }))
        light.time = "dusk";
    else if (says(words, padded, { "golden hour", "golden" }))
        light.time = "golden";
    else if (says(words, padded, { "night", "midnight", "moonlit", "moonlight", "starry", "nighttime", "after dark" }))
        light.time = "night";
    // Tested from thickest to thinnest: a "foggy swamp" gets 0.85, not 0.4. Without a match the
    // fog stays unset, which is not the same as zero.
    if (says(words, padded, { "foggy", "fog", "fogbound" }))
        light.fog = 0.85;
    else if (says(words, padded, { "misty", "mist", "mists", "haze", "hazy" }))
        light.fog = 0.7;
    else if (says(words, padded, { "haunted", "spooky", "swamp", "marsh", "bog" }))
        light.fog = 0.4;
    return light;
}

std::vector<std::string> LibraryPicker::ambience(const Context& context, std::optional<std::string_view> time, std::optional<double>)
{
    const std::string_view primary = context.primary();
    // A missing time is unequal to both names and so counts as daylight, as dawn and golden do.
    const bool dark = time == "dusk" || time == "night";
    std::vector<std::string> always, daylight;
    if (primary == "arctic") {
        always = { "hares", "snowGusts" };
        daylight = { "birds" };
    } else if (primary == "desert") {
        always = { "dust", "heatShimmer", "tumbleweed" };
        daylight = { "hawk" };
    } else if (primary == "lake") {
        always = { "ducks", "ripples" };
        daylight = { "dragonflies", "birds" };
    } else if (primary == "village") {
        always = { "smoke" };
        daylight = { "birds", "butterflies", "rabbits" };
    } else {
        if (context.key == "mountain")
            always.push_back("hawk");
        always.insert(always.end(), { "deer", "rabbits" });
        daylight = { "birds", "butterflies" };
    }
    std::vector<std::string> list = always;
    if (!dark)
        list.insert(list.end(), daylight.begin(), daylight.end());
    // A lake that is a secondary biome still brings its water life, in the dark too.
    if (primary != "lake" && std::ranges::find(context.biomes, "lake") != context.biomes.end())
        list.insert(list.end(), { "ducks", "ripples" });
    if (dark && (primary == "forest" || primary == "lake" || primary == "village") && !context.snow)
        list.push_back("fireflies");
    if (context.words.contains("campfire") || context.words.contains("camp"))
        list.push_back("smoke");
    std::vector<std::string> unique;
    for (std::string& name : list) {
        // Keeps the first of each name in order: a village with a camp collects "smoke" twice and
        // returns it once.
        if (std::ranges::find(unique, name) == unique.end())
            unique.push_back(std::move(name));
    }
    return unique;
}

}
