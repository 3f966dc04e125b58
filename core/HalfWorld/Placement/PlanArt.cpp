/*
 * Chooses the kind of building or feature that stands for a custom prop's name, a planned kind or
 * a free slot in a block, and prepares art and props for placing. Style comes before biome and
 * judgement in local() and eastern(), so a planned pagoda may come out as a townhouse. The
 * PlanPlacer functions recolour repeated art and sort planned props by rank, and keep no state
 * between calls.
 */
#include "core/HalfWorld/Placement/PlanRun.h"
#include "platform/text/Text.h"

#include "core/HalfWorld/Buildings/HouseCulture.h"

#include <algorithm>
#include <array>

namespace dioravel {

namespace {

using Kind = WorldSpec::Feature::Kind;

constexpr std::array<std::string_view, 4> knownStyles { "medieval", "modern", "eastasian", "adobe" };

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

struct Tint {
    RGBA colour;
    double amount;
    double brightness;
};
constexpr std::array<Tint, 5> tints { {
    { { 255, 255, 255, 255 }, 0.0, 1.0 },
    { { 232, 160, 96, 255 }, 0.12, 1.0 },
    { { 112, 144, 192, 255 }, 0.10, 0.95 },
    { { 255, 240, 208, 255 }, 0.10, 1.06 },
    { { 128, 96, 64, 255 }, 0.12, 0.90 },
} };
constexpr int lightSurface = 310; // r * 3 + g * 6 + b at and above which a pixel is tinted

// Bright yellow and orange pixels, such as (255, 200, 100), which varied() leaves untinted.
bool warmLight(RGBA c)
{
    return c.g > 170 && c.r > 220 && c.b < 150;
}

}

bool PlanRun::ownStyle() const
{
    return spec.style && std::find(knownStyles.begin(), knownStyles.end(), *spec.style) == knownStyles.end();
}

bool PlanRun::eastern() const
{
    if (spec.style == "eastasian")
        return true;
    // A style that is named decides alone: a medieval world is not eastern even when the judgement
    // says so.
    return (!spec.style || spec.style->empty()) && judgement.eastern;
}

std::optional<Kind> PlanRun::feature(std::string_view name) const
{
    std::string s = Text::lowercased(name);
    // Outside an eastern world these words yield no feature, so placeCustoms() treats a "temple"
    // there as an ordinary custom prop. A bare "lantern" is not among them and still becomes
    // Kind::lantern.
    if (!eastern()) {
        for (std::string_view word : { "pagoda", "temple", "hall", "monastery", "torii", "stone lantern" }) {
            if (contains(s, word))
                return std::nullopt;
        }
    }
    if (contains(s, "pagoda"))
        return Kind::pagoda;
    if (contains(s, "temple") || contains(s, "hall") || contains(s, "monastery"))
        return Kind::hall;
    if (contains(s, "torii"))
        return Kind::torii;
    if (contains(s, "market stall") || s == "stall")
        return Kind::stall;
    if (contains(s, "stone lantern") || s == "lantern")
        return Kind::lantern;
    if (contains(s, "street lamp") || contains(s, "streetlamp") || s == "lamppost")
        return Kind::streetlamp;
    return std::nullopt;
}

Kind PlanRun::local(Kind kind) const
{
    bool building = kind == Kind::pagoda || kind == Kind::hall || kind == Kind::tower;
    if (spec.style && !ownStyle()) {
        const std::string& style = *spec.style;
        if (style == "eastasian")
            return kind == Kind::tower ? Kind::pagoda : kind;
        if (style == "modern")
            return kind == Kind::pagoda || kind == Kind::hall ? Kind::tower : kind;
        // Medieval and adobe are the styles left here; pagodas, halls and towers become townhouses
        // in both.
        return building ? Kind::townhouse : kind;
    }
    // Without a known style only a tower depends on the biome; a pagoda or hall stays as planned,
    // in a style of the world's own too.
    if (kind != Kind::tower)
        return kind;
    if (biome == "city")
        return Kind::tower;
    if (biome == "eastTemple" || biome == "mountain")
        return Kind::pagoda;
    return Kind::cottage;
}

Kind PlanRun::defaultBuilding(int i) const
{
    if (biome == "city")
        return i % 3 == 1 ? Kind::townhouse : Kind::tower;
    if (biome == "eastTemple")
        return i % 2 == 0 ? Kind::hall : Kind::pagoda;
    if (biome == "beach" || biome == "desert")
        return i % 3 == 2 ? Kind::stall : Kind::cottage;
    // Counts 0 to 3 give three cottages and then a stall.
    return i % 4 == 3 ? Kind::stall : Kind::cottage;
}

namespace PlanPlacer {

PropArt varied(const PropArt& art, int index)
{
    // Index 7 takes tint 7 % 5 = 2. A negative index counts as 0, and tint 0 has no amount, so the
    // art comes back unchanged.
    const Tint& tint = tints[std::size_t(std::max(0, index) % int(tints.size()))];
    if (tint.amount <= 0)
        return art;
    auto canvas = std::make_shared<Canvas>(art.canvas->width(), art.canvas->height());
    for (std::size_t i = 0; i < canvas->px.size(); ++i) {
        RGBA c = art.canvas->px[i];
        // A grey of 31 just reaches the threshold (93 + 186 + 31 = 310) and is tinted; a grey of
        // 30 gives 300 and stays as drawn.
        if (c.a != 0 && c.r * 3 + c.g * 6 + c.b >= lightSurface && !warmLight(c)) {
            RGBA toward = tint.colour;
            toward.a = c.a; // the tint changes colour, never coverage
            c = c.scaled(tint.brightness).mix(toward, tint.amount);
        }
        canvas->px[i] = c;
    }
    PropArt out(std::move(canvas), art.footX, art.footY, art.shadow, art.blocker);
    out.glow = art.glow;
    out.sway = art.sway;
    out.isCustom = art.isCustom;
    return out;
}

int plannedRank(std::string_view kind)
{
    if (kind == "hall")
        return 24;
    if (kind == "pagoda")
        return 16;
    if (kind == "cottage" || kind == "crag")
        return 15;
    if (kind == "townhouse" || kind == "tower")
        return 12;
    if (kind == "stall")
        return 6;
    if (kind == "torii")
        return 3;
    return 1;
}

void plannedOrder(std::vector<LayoutPlan::PlannedProp>& props)
{
    // Equal ranks, such as cottage and crag, keep the order of the plan.
    std::stable_sort(props.begin(), props.end(),
        [](const LayoutPlan::PlannedProp& a, const LayoutPlan::PlannedProp& b) { return plannedRank(a.kind) > plannedRank(b.kind); });
}

}

}
