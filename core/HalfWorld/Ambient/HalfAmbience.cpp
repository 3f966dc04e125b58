/*
 * Sets up and steps the small moving life of one world. The constructor settles pixel scale, night
 * and density, build() then fills the families the recipes ask for, and update() moves them frame
 * by frame. Density and sky are read again on their own timers, and a marked change of density
 * clears everything and builds anew. Nodes enter the scene through add(), which also lists them in
 * m_owned so that removeAll() can take them out again.
 */
#include "core/HalfWorld/Ambient/HalfAmbience.h"

#include "core/HalfWorld/Ambient/AmbienceSettings.h"
#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "core/HalfWorld/Judgement/LightKind.h"
#include "core/Primitives/RoundHalfAway.h"
#include "platform/base/Log.h"
#include "platform/base/RunConfig.h"
#include "platform/runloop/RandomSource.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace dioravel {

namespace {

constexpr double densityCheckSeconds = 3;
constexpr double skyCheckSeconds = 2;
// Below this nothing is built or moved.
constexpr double leastDensity = 0.01;
// A change of the setting smaller than this keeps the life as it is.
constexpr double densityStep = 0.04;
constexpr std::size_t prunedPast = 400;

}

std::shared_ptr<HalfAmbience> HalfAmbience::make(std::shared_ptr<AmbientHost> host, std::vector<PlacedItem> items,
    const std::optional<std::vector<std::string>>& names, AmbientArt& art, DensitySource density)
{
    // Worked out in its own statement because the call below moves the host away, and the order in
    // which arguments are made is not fixed.
    Recipes chosen = recipes(host->spec(), host->map(), names, host->skyNight().has_value());
    return make(std::move(host), std::move(items), std::move(chosen), art, std::move(density));
}

std::shared_ptr<HalfAmbience> HalfAmbience::make(std::shared_ptr<AmbientHost> host, std::vector<PlacedItem> items, Recipes recipes,
    AmbientArt& art, DensitySource density)
{
    auto life = std::make_shared<HalfAmbience>(std::move(host), std::move(items), std::move(recipes), art, std::move(density));
    if (RunConfig::current().timing)
        Log::line(timingLine(life->m_recipes, life->m_density));
    // Not done in the constructor: shared_from_this works only once a shared_ptr owns the life.
    life->build();
    return life;
}

HalfAmbience::HalfAmbience(std::shared_ptr<AmbientHost> host, std::vector<PlacedItem> items, Recipes recipes, AmbientArt& art,
    DensitySource density)
    : m_host(std::move(host))
    , m_art(art)
    , m_densitySource(density ? std::move(density) : DensitySource([] { return AmbienceSettings::density(); }))
    , m_recipes(std::move(recipes))
    , m_map(m_host->map())
    , m_items(std::move(items))
{
    // Whole screen pixels per art pixel, from a 16-pixel tile and never below 1: tile 32 gives 2,
    // tile 24 rounds 1.5 up to 2, tile 8 stays at 1.
    m_k = m_map.baked ? 1 : std::max(1.0, std::round(m_map.tile / 16.0));
    const WorldSpec& spec = m_host->spec();
    Darkness darkness = isDark(spec);
    m_night = darkness.night;
    // Where isDark does not already say night, a set time decides alone, in any letter case; the
    // light kind is asked only when no time is set.
    if (!m_night)
        m_night = spec.time ? Text::lowercased(*spec.time) == "dusk" : Light::kind(spec) == LightKind::dusk;
    m_density = m_densitySource();
    m_nightness = readNightness();
}

double HalfAmbience::readNightness() const
{
    if (std::optional<double> night = m_host->skyNight())
        return std::clamp(*night, 0.0, 1.0);
    return m_night ? 1 : 0;
}

std::string HalfAmbience::timingLine(const Recipes& recipes, double density)
{
    std::vector<std::string_view> names;
    for (Recipe recipe : recipes)
        names.push_back(rawValue(recipe));
    std::ranges::sort(names);
    std::string line = "ambience: ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            line += ", ";
        line += names[i];
    }
    char number[32];
    auto written = std::to_chars(number, number + sizeof number, density);
    std::string shortest(number, written.ptr);
    // to_chars writes a whole number without a point, so 1 becomes "1.0" while 0.6 stays "0.6";
    // infinity and NaN have no point either and must not get one.
    if (shortest.find_first_of(".e") == std::string::npos && std::isfinite(density))
        shortest += ".0";
    return line + " at density " + shortest;
}

void HalfAmbience::build()
{
    if (m_density <= leastDensity)
        return;
    // Base per 0.6 of density, rounded, at least one; fewer where there is no room.
    auto addCritters = [this](Kind kind, double base) {
        // Base 3 gives 3 at density 0.6 and 2 at 0.3 (1.5 rounded up); base 2 at 0.1 rounds to 0
        // and is raised to 1.
        for (int n = std::max(1, int(std::round(base * m_density / 0.6))); n > 0; --n)
            addCritter(kind);
    };
    for (Recipe recipe : m_recipes) {
        switch (recipe) {
        case Recipe::birds:
            m_flockTimer = uniform(1.5, 5);
            break;
        case Recipe::hawk:
            addHawk();
            break;
        case Recipe::smoke:
            findChimneys();
            break;
        case Recipe::butterflies:
            addButterflies();
            break;
        case Recipe::fireflies:
            addFireflies();
            break;
        case Recipe::rabbits:
            addCritters(Kind::rabbit, 3);
            break;
        case Recipe::hares:
            addCritters(Kind::hare, 2);
            break;
        case Recipe::deer:
            addCritters(Kind::deer, 2);
            break;
        case Recipe::ducks:
            addCritters(Kind::duck, 3);
            break;
        case Recipe::dragonflies:
            addDragonflies();
            break;
        case Recipe::dust:
            addDust();
            break;
        case Recipe::heatShimmer:
            addShimmer();
            break;
        // Nothing to build: update() runs these by their recipe.
        case Recipe::ripples:
        case Recipe::tumbleweed:
        case Recipe::snowGusts:
            break;
        }
    }
}

void HalfAmbience::update(double dt)
{
    if (!m_host->world())
        return;
    m_time += dt;
    m_densityCheck -= dt;
    if (m_densityCheck <= 0) {
        m_densityCheck = densityCheckSeconds;
        double now = m_densitySource();
        // Compared with the density the life was built at, so small steps add up: from 0.60, a
        // reading of 0.63 changes nothing and a later 0.65 rebuilds.
        if (std::abs(now - m_density) > densityStep) {
            m_density = now;
            removeAll();
            build();
        }
    }
    m_skyCheck -= dt;
    if (m_skyCheck <= 0) {
        m_skyCheck = skyCheckSeconds;
        m_nightness = readNightness();
    }
    // Stands after the density check, so a raised setting can still bring life back.
    if (m_density <= leastDensity)
        return;
    const Rect view = viewRect();
    // Birds, ripples, tumbleweed and gusts are asked for by recipe, since build() makes no nodes
    // for them and an empty family would never get its first update. The others run only if
    // build() found something to place.
    auto has = [&](Recipe recipe) { return m_recipes.contains(recipe); };
    if (has(Recipe::birds))
        updateBirds(dt, view);
    if (m_hawk)
        updateHawk(dt, view);
    if (!m_chimneys.empty())
        updateSmoke(dt, view);
    if (!m_butterflies.empty())
        updateButterflies(dt, view);
    if (!m_fireflies.empty())
        updateFireflies();
    if (!m_critters.empty())
        updateCritters(dt, view, m_host->hero());
    if (has(Recipe::ripples))
        updateRipples(dt, view);
    if (!m_dragonflies.empty())
        updateDragonflies(dt);
    if (!m_dust.empty())
        updateDust(dt);
    if (!m_shimmer.empty())
        updateShimmer();
    if (has(Recipe::tumbleweed))
        updateTumbleweed(dt, view);
    if (has(Recipe::snowGusts))
        updateGusts(dt);
}

// The clock and the check timers are left running, so a rebuild in update() does not restart them.
void HalfAmbience::removeAll()
{
    for (const auto& node : m_owned)
        node->removeFromParent();
    m_owned.clear();
    m_flocks.clear();
    m_chimneys.clear();
    m_butterflies.clear();
    m_fireflies.clear();
    m_firefliesHidden = false;
    m_critters.clear();
    m_dragonflies.clear();
    m_dust.clear();
    m_shimmer.clear();
    m_hawk.reset();
    m_weed.reset();
}

Rect HalfAmbience::viewRect() const
{
    Size size = m_host->viewSize();
    Point cam = m_host->cameraPosition();
    double height = double(m_map.rows) * m_map.tile;
    // The camera's y runs up and the result's down: map height 480, camera y 200 and view height
    // 160 put the top edge at 480 - 200 - 80 = 200.
    return { cam.x - size.width / 2, height - cam.y - size.height / 2, size.width, size.height };
}

void HalfAmbience::add(const std::shared_ptr<Node>& node, bool camera, std::string_view layer)
{
    Node* parent = camera ? m_host->camera() : m_host->world();
    // A node that finds no parent is not listed either, so m_owned holds only nodes that were
    // really added.
    if (!parent)
        return;
    node->userData[std::string(Node::layerKey)] = std::string(layer);
    parent->addChild(node);
    m_owned.push_back(node);
}

void HalfAmbience::pruneOwned()
{
    if (m_owned.size() <= prunedPast)
        return;
    std::erase_if(m_owned, [](const std::shared_ptr<Node>& node) { return node->parent() == nullptr; });
}

Point HalfAmbience::scenePoint(Point p) const
{
    double height = double(m_map.rows) * m_map.tile;
    // Rounded before the flip, which matters at halves: y 20.5 on a map 480 high gives 480 - 21 =
    // 459, while flipping first would give 460.
    return { roundHalfAway(p.x), height - roundHalfAway(p.y) };
}

double HalfAmbience::sc(std::string_view kind) const
{
    // fit() cannot look a kind up itself, so ask for the kind's frames first; until then the scale
    // counts as 1.
    std::optional<AmbientArt::Fit> fit = m_art.fit(kind);
    return m_k * (fit ? fit->scale : 1);
}

double HalfAmbience::uniform(double low, double high)
{
    return random().uniform(low, high);
}

const TexturePtr& HalfAmbience::pick(const std::vector<TexturePtr>& frames, long long i)
{
    // Signed, so that a negative i wraps: with 3 frames, -1 % 3 is -1, plus 3 is 2, the last
    // frame. The floor of 1 only keeps the remainder defined; the list must hold at least one
    // frame.
    const long long n = std::max<long long>(1, (long long)frames.size());
    return frames[std::size_t(((i % n) + n) % n)];
}

}
