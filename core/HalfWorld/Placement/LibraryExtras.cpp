/*
 * Settles which extras the asset library adds to a world, how far apart their copies stand and
 * what label their art bears.
 */
#include "core/HalfWorld/Placement/LibraryExtras.h"

#include "core/HalfWorld/Props/PropWords.h"

#include <algorithm>
#include <array>
#include <string>

namespace dioravel {

namespace {

constexpr std::array<std::string_view, 21> settlementWords { "town", "village", "city", "market", "castle", "temple", "shrine", "harbour", "harbor", "port",
    "street", "plaza", "house", "cottage", "farm", "hamlet", "palace", "fortress", "ruin", "garden", "park" };

bool namesSettlement(std::string_view text)
{
    std::vector<std::string> words = PropLibrary::words(text);
    // A word must equal a listed one; a listed word that is only part of a longer one does not
    // count.
    return std::ranges::any_of(words, [](const std::string& w) { return std::ranges::find(settlementWords, w) != settlementWords.end(); });
}

}

std::vector<LibraryPicker::Extra> LibraryExtras::of(const WorldSpec& spec, const LibraryPicker::Context& context)
{
    const std::string_view text = spec.prompt ? std::string_view(*spec.prompt) : std::string_view(spec.name);
    std::optional<std::string_view> skeleton = spec.skeleton ? std::optional<std::string_view>(*spec.skeleton) : std::nullopt;
    return LibraryPicker::extras(context, !namesSettlement(text), skeleton, spec.prompt);
}

double LibraryExtras::spacing(std::string_view phrase, const PropArt& art, int tile)
{
    if (phrase == "flowers")
        return 1.4;
    // The floor of 2.2 holds for narrow art: on 16-pixel tiles a blocker 16 wide gives 1.9 and is
    // raised to 2.2, while one 64 wide gives 64 / 16 * 0.5 + 1.4 = 3.4.
    return std::max(2.2, art.blocker.w / tile * 0.5 + 1.4);
}

PropArt LibraryExtras::labelled(PropArt art, std::string_view pass, std::string_view phrase)
{
    if (!art.label)
        art.label = std::string(pass) + ":" + std::string(phrase);
    return art;
}

}
