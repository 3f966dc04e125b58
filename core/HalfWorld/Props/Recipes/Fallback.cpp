/*
 * Chooses and draws a prop for a noun that has no recipe of its own. fallbackArt tries a fixed
 * list of tests in order and returns at the first that yields art: borrowed scenery, trees and
 * bushes, then animals, birds, plants, buildings and vehicles, with the lettered plaque last.
 * Animal and bird proportions are derived from the noun itself, so a noun keeps its build whatever
 * the seed. Borrowed sprites come through a function pointer set by installScenery, and a missing
 * sprite lets the search go on.
 */
#include "core/HalfWorld/Props/Recipes/Fallback.h"

#include "core/HalfWorld/Foundation/Fnv1a.h"
#include "core/HalfWorld/Foundation/Props.h"
#include "core/HalfWorld/Props/FallbackNouns.h"
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/Fantasy.h"
#include "core/HalfWorld/Props/Recipes/VillageRecipes.h"
#include "core/HalfWorld/Props/TinyFont.h"
#include "core/Primitives/Noise.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <initializer_list>

namespace dioravel::PropLibrary {

namespace {

using Ears = Quad::Ears;
using Tail = Quad::Tail;

// Atomic, so installing a maker on one thread while another draws is no data race.
std::atomic<ScenerySprite> installedScenery { nullptr };

constexpr double borrowedTreeScale = 0.8;

constexpr std::array<RGBA, 4> animalColours { {
    { 138, 106, 74, 255 },
    { 160, 138, 106, 255 },
    { 106, 106, 112, 255 },
    { 184, 134, 90, 255 },
} };
constexpr std::array animalEars { Ears::pointed, Ears::round, Ears::floppy };
constexpr std::array animalTails { Tail::hanging, Tail::bushy, Tail::puff, Tail::tufted };
constexpr RGBA animalDark { 58, 42, 32, 255 };

constexpr std::array<RGBA, 4> birdColours { {
    { 138, 106, 72, 255 },
    { 232, 228, 218, 255 },
    { 90, 106, 138, 255 },
    { 200, 160, 96, 255 },
} };
constexpr RGBA birdBeak { 224, 160, 64, 255 };
constexpr RGBA birdLegs { 200, 144, 64, 255 };

constexpr std::size_t labelLetters = 6;
constexpr int plaqueRows = 58;
constexpr int minPlaqueWidth = 20;
constexpr int sculptureStones = 4;
constexpr std::uint64_t sculptureSeedOffset = 11;

bool isOneOf(std::string_view noun, std::initializer_list<std::string_view> words)
{
    return std::ranges::find(words, noun) != words.end();
}

// The colour a made-up prop takes from the phrase: the statue's stone, else the request's colour
// or material.
std::optional<RGBA> fallbackTint(const Draw& draw)
{
    // In statue mode a requested colour is ignored and the result is never empty; otherwise it can
    // be empty, and callers supply their own default.
    if (draw.statueMode)
        return requestMaterial(draw).value_or(statueStone(draw.pal));
    return requestColour(draw) ? requestColour(draw) : requestMaterial(draw);
}

// The borrowed sprite a noun names outright, tried before the noun sets.
std::optional<Scenery> sceneryWord(std::string_view noun)
{
    if (isOneOf(noun, { "cactus", "succulent" }))
        return Scenery::cactus;
    if (noun == "palm")
        return Scenery::palm;
    if (noun == "pagoda")
        return Scenery::pagoda;
    if (noun == "torii")
        return Scenery::torii;
    if (isOneOf(noun, { "lantern", "lamp" }))
        return Scenery::lantern;
    if (isOneOf(noun, { "streetlamp", "streetlight", "lamppost" }))
        return Scenery::streetlamp;
    if (isOneOf(noun, { "stall", "booth", "kiosk", "stand" }))
        return Scenery::stall;
    return std::nullopt;
}

std::optional<PropArt> borrowed(Scenery scenery, std::int64_t seed)
{
    // Loaded once, so the null test and the call see the same pointer even if another maker is
    // installed meanwhile.
    ScenerySprite maker = installedScenery.load();
    return maker ? maker(scenery, seed) : std::nullopt;
}

}

void installScenery(ScenerySprite maker)
{
    // Replaces any earlier maker; storing null switches borrowing off again.
    installedScenery.store(maker);
}

Quad fallbackQuad(const Draw& draw, std::string_view noun)
{
    auto n = std::int64_t(Text::graphemeCount(noun));
    std::int64_t f = Text::firstScalar(noun);
    double u1 = Noise::hash(n, f, 77);
    double u2 = Noise::hash(n, 3, 9);
    // Dragons and griffins are statues even outside statue mode. That is why the statue colour
    // below is not left to fallbackTint, which would let a requested colour through for them.
    bool statue = draw.statueMode || noun == "dragon" || noun == "griffin";
    RGBA colour;
    if (statue)
        colour = requestMaterial(draw).value_or(statueStone(draw.pal));
    else
        colour = fallbackTint(draw).value_or(animalColours[std::size_t(n) % animalColours.size()]);
    Quad spec;
    // Body, neck, head and snout all grow with the same u1, so a bigger animal is bigger
    // throughout; the legs vary separately with u2.
    spec.bodyRx = 6 + 5 * u1;
    spec.bodyRy = 4 + 2.5 * u1;
    spec.legLength = 4 + 6 * u2;
    spec.legRadius = 1.5;
    spec.neckLength = 2 + 3 * u1;
    spec.neckRise = 0.7;
    spec.headRadius = 2.8 + u1;
    spec.snoutLength = 1.5 + 2 * u1;
    spec.snoutRadius = 1.7;
    // The length in graphemes picks the parts: a five-letter noun gets floppy ears (5 % 3 = 2), a
    // bushy tail and, when untinted, the second colour (both 5 % 4 = 1).
    spec.ears = animalEars[std::size_t(n) % animalEars.size()];
    spec.tail = animalTails[std::size_t(n) % animalTails.size()];
    spec.color = colour;
    spec.darkColor = animalDark;
    spec.tex = statue ? PropMat::Tex::stone : PropMat::Tex::fur;
    spec.statue = statue;
    return spec;
}

Bird fallbackBird(const Draw& draw, std::string_view noun)
{
    // Length is the only thing taken from the noun, so nouns of equal length share a bird. Seven
    // letters give bodyRx 5.5, bodyRy 4.4, legs 9, neck 4 and the fourth colour.
    std::size_t n = Text::graphemeCount(noun);
    RGBA C = fallbackTint(draw).value_or(birdColours[n % birdColours.size()]);
    Bird spec;
    spec.bodyRx = 4.5 + double(n % 3);
    spec.bodyRy = 3.4 + double(n % 2);
    spec.legLength = 3 + 2 * double(n % 4);
    spec.neckLength = 2 + 2 * double(n % 3);
    spec.neckCurve = 0;
    spec.headRadius = 2;
    spec.beakLength = 2.4;
    spec.beakDroop = 0.3;
    spec.bodyColor = C;
    spec.wingColor = C.scaled(0.75);
    spec.beakColor = draw.statueMode ? C.scaled(0.8) : birdBeak;
    spec.legColor = draw.statueMode ? C.scaled(0.85) : birdLegs;
    spec.tailLift = 1;
    spec.statue = draw.statueMode;
    return spec;
}

PropArt fallbackArt(Draw& draw, std::string_view noun)
{
    // A sprite that is not installed leaves the noun to the steps below.
    if (auto scenery = sceneryWord(noun)) {
        if (auto sprite = borrowed(*scenery, draw.seed))
            return *sprite;
    }
    // These exact words must be tested before isPlant, which would turn any of them it accepts
    // into flower pots.
    if (isOneOf(noun, { "tree", "oak", "birch", "sapling" }))
        return Props::tree(draw.seed, borrowedTreeScale, draw.paint());
    if (isOneOf(noun, { "pine", "fir", "spruce", "conifer" }))
        return Props::pine(draw.seed, borrowedTreeScale, draw.paint());
    if (isOneOf(noun, { "bush", "shrub", "hedge" }))
        return Props::bush(draw.seed, draw.paint());
    if (isOneOf(noun, { "townhouse", "apartment", "skyscraper", "building", "shop", "store", "bakery", "inn", "tavern" })) {
        // Without a townhouse sprite the noun goes on to the general tests below, where isBuilding
        // may still find it a cottage.
        if (auto sprite = borrowed(Scenery::townhouse, draw.seed))
            return *sprite;
    }
    if (FallbackNouns::isAnimal(noun))
        return quadruped(draw, fallbackQuad(draw, noun));
    if (FallbackNouns::isBird(noun))
        return bird(draw, fallbackBird(draw, noun));
    if (FallbackNouns::isPlant(noun))
        return drawVillageKind(draw, Kind::flowerPots);
    if (FallbackNouns::isBuilding(noun)) {
        if (noun == "lighthouse")
            return castleTower(draw);
        // With no cottage sprite either, the noun normally ends as a plaque.
        if (auto sprite = borrowed(Scenery::cottage, draw.seed))
            return *sprite;
    }
    if (FallbackNouns::isVehicle(noun))
        return drawVillageKind(draw, noun == "sled" || noun == "sleigh" ? Kind::rowboat : Kind::wagon);
    return plaque(draw, noun, fallbackTint(draw));
}

Sculpted plaqueModel(const Draw& draw, std::string_view noun, std::optional<RGBA> color)
{
    const Palette& pal = draw.pal;
    std::string upper = Text::uppercased(noun);
    std::string label;
    std::size_t letters = 0;
    // The pieces are views into upper, so upper has to outlive the loop. Characters that are not
    // letters are skipped without using up one of the six places: "t-rex" gives TREX.
    for (std::string_view character : Text::graphemes(upper)) {
        if (letters == labelLetters)
            break;
        if (!Text::isLetter(character))
            continue;
        label += character;
        ++letters;
    }
    // Four columns a letter, less the gap after the last: six letters take 23, making p 31 and W
    // 43. With no letters the formula gives -1, hence the max.
    int textWidth = std::max(0, 4 * int(letters) - 1);
    int p = std::max(minPlaqueWidth, textWidth + 8);
    int W = p + 12;
    Sculpted out = emptyModel(W, plaqueRows);
    Sculpt& m = *out.model;

    int sculpture;
    if (color) {
        sculpture = standardMat(m, pal, *color, PropMat::Tex::smooth);
    } else {
        sculpture = standardMat(m, pal, requestMaterial(draw).value_or(statueStone(pal)), PropMat::Tex::stone);
    }
    int masonry = plinthMat(m, pal);
    // Since W is p + 12, the pedestal always has 6 columns free on either side.
    plinth(m, masonry, 0.5 * W - 0.5 * p, 40, p, 11);

    // A fixed hash, so a plaque looks the same on every launch.
    SeededRNG rng((fnv1a64(noun) & 0xFFFF) + sculptureSeedOffset);
    double size = 0.3 * p;
    double base = 39;
    for (int i = 0; i < sculptureStones; ++i) {
        // The order of the draws is part of the look: reordering them, or adding one, changes the
        // sculpture of every noun.
        double s = rng.realThrough(0.85, 1.15);
        double t = rng.realThrough(0.7, 1.0);
        double dx = rng.realThrough(-2, 2);
        double rx = s * size, ry = t * size;
        // The centre sits 0.8 ry above base, so a stone dips 0.2 ry below it. Base then rises by
        // only 1.3 ry while the stone's top is at 1.8 ry, which makes the next stone sink into
        // this one.
        double cx = 0.5 * W + dx, cy = base - 0.8 * ry;
        m.ball(cx, cy, i, rx, ry, 0.8 * rx, sculpture);
        // The coin is tossed only for the second stone, as && skips the call for the others.
        if (i == 1 && rng.boolean())
            m.limb(cx + 0.6 * rx, base - ry, 2, cx + 1.4 * rx, base - 2 * ry, 2, 1.6, 1.1, sculpture);
        base -= 1.3 * ry;
        size *= 0.72;
    }

    // With W 43 and six letters this is 21 - 11 = 10, so the text spans columns 10 to 32.
    int x = int(0.5 * W) - textWidth / 2; // truncations
    RGBA emblem = pal.emblem;
    // The label is copied into the closure because the local string is gone by the time it paints.
    out.paint = [label, x, textWidth, emblem](Canvas& canvas) {
        canvas.rect(x - 2, 43, textWidth + 4, 8, emblem.scaled(0.75));
        canvas.rect(x - 1, 44, textWidth + 2, 6, emblem);
        TinyFont::draw(label, canvas, x, 45, emblem.scaled(0.35));
    };
    return out;
}

PropArt plaque(Draw& draw, std::string_view noun, std::optional<RGBA> color)
{
    return finished(plaqueModel(draw, noun, color), draw);
}

}
