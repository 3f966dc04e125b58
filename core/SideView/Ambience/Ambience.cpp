/*
 * Turns a manifest block, or the words of a world's description, into ambience settings, and reads
 * the user's density. The manifest constructor starts from the member defaults and replaces only
 * what the block supplies, passing spots through filters that drop or cut entries the planes
 * cannot hold. The text lookups use fixed word tables: biomeFrom() picks a biome, which can be
 * handed to particlesFor() with the same description. Bad spots and unknown particles are skipped
 * without a failure.
 */
#include "core/SideView/Ambience/Ambience.h"

#include "core/SideView/AmbienceManifest.h"
#include "platform/files/Defaults.h"
#include "platform/text/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <unordered_set>

namespace dioravel {

namespace {

// The kinds a manifest may name; the constructor drops others.
constexpr std::array knownParticles { std::string_view("leaf"), std::string_view("snow"),
    std::string_view("petal"), std::string_view("dust") };

struct BiomeWords {
    std::string_view biome;
    std::initializer_list<std::string_view> words;
};

// Tried in order: the first biome with a matching word wins.
const std::array<BiomeWords, 6> biomeWords { {
    { "arctic", { "snow", "arctic", "winter", "ice", "icy", "frozen", "tundra", "glacier" } },
    { "desert", { "desert", "sand", "dune", "canyon", "cactus", "oasis" } },
    { "campus", { "campus", "university", "college", "school" } },
    { "village", { "village", "town", "hamlet", "cottage", "farm" } },
    { "lake", { "lake", "pond", "river", "sea", "ocean", "island", "beach", "harbour", "harbor" } },
    { "forest", { "forest", "wood", "woods", "jungle", "grove", "autumn", "fall", "meadow", "garden" } },
} };

constexpr std::array springWords { std::string_view("blossom"), std::string_view("cherry"),
    std::string_view("spring"), std::string_view("sakura"), std::string_view("petal") };

constexpr std::string_view densityKey = "havrelle.ambienceDensity";

bool allFinite(std::span<const double> numbers)
{
    return std::all_of(numbers.begin(), numbers.end(), [](double v) { return std::isfinite(v); });
}

// Both edges count: x = 896 stays, 896.5 goes.
bool onPlane(Point point)
{
    return point.x >= 0 && point.x <= Ambience::planeWidth && point.y >= 0 && point.y <= Ambience::planeHeight;
}

// Entries with at least two finite leading numbers that lie on the planes.
std::vector<Point> spotPoints(const std::vector<std::vector<double>>& entries)
{
    std::vector<Point> points;
    for (const auto& entry : entries) {
        // The size test must come first, since the span reads two numbers; further numbers are
        // ignored.
        if (entry.size() < 2 || !allFinite({ entry.data(), 2 }))
            continue;
        Point point { entry[0], entry[1] };
        if (onPlane(point))
            points.push_back(point);
    }
    return points;
}

// Entries [x, y, width, height] cut to the planes; what is left of nothing is dropped.
std::vector<Rect> spotRects(const std::vector<std::vector<double>>& entries)
{
    std::vector<Rect> rects;
    for (const auto& entry : entries) {
        if (entry.size() < 4 || !allFinite({ entry.data(), 4 }))
            continue;
        // Cuts edges rather than sizes: [-10, 20, 30, 40] becomes left 0, right 20, so width 20,
        // with the height still 40.
        double left = std::max(entry[0], 0.0);
        double bottom = std::max(entry[1], 0.0);
        double right = std::min(entry[0] + entry[2], double(Ambience::planeWidth));
        double top = std::min(entry[1] + entry[3], double(Ambience::planeHeight));
        // Negative sizes and rectangles wholly outside end with crossed or equal edges and are
        // dropped here.
        if (right > left && top > bottom)
            rects.push_back({ left, bottom, right - left, top - bottom });
    }
    return rects;
}

}

Ambience::Ambience(const AmbienceManifest& manifest)
    : biome(manifest.biome.value_or("any"))
{
    // An absent list keeps the default leaf; a present one replaces it, so a list of only unknown
    // kinds leaves no particles. Order and repeats are kept.
    if (manifest.particles) {
        particles.clear();
        for (const auto& kind : *manifest.particles) {
            if (std::find(knownParticles.begin(), knownParticles.end(), kind) != knownParticles.end())
                particles.push_back(kind);
        }
    }
    if (manifest.spots) {
        chimneys = spotPoints(manifest.spots->chimneys);
        water = spotRects(manifest.spots->water);
        flowers = spotPoints(manifest.spots->flowers);
    }
}

std::optional<std::string> Ambience::biomeFrom(std::string_view description)
{
    auto words = Text::letterWords(description);
    std::unordered_set<std::string_view> named(words.begin(), words.end());
    // Table order decides, not the order in the text: with both "beach" and "snow" named, arctic
    // wins.
    for (const auto& entry : biomeWords) {
        for (auto word : entry.words) {
            if (named.contains(word))
                return std::string(entry.biome);
        }
    }
    return std::nullopt;
}

std::vector<std::string> Ambience::particlesFor(std::string_view biome, std::string_view description)
{
    auto lower = Text::lowercased(description);
    // Matches inside longer words too, unlike biomeFrom(), and comes before the biome: "cherry" in
    // an arctic world gives petals.
    for (auto word : springWords) {
        if (lower.find(word) != std::string::npos)
            return { "petal" };
    }
    if (biome == "arctic")
        return { "snow" };
    if (biome == "desert")
        return { "dust" };
    if (biome == "lake")
        return { "petal" };
    // Forest, village, campus, "any" and unknown biomes end here.
    return { "leaf" };
}

double Ambience::density()
{
    return density(Defaults::shared());
}

double Ambience::density(const Defaults& defaults)
{
    auto value = defaults.value(
        densityKey, [](const nlohmann::json& stored) { return stored.is_number(); }, "not a number", "0.6");
    if (!value)
        return defaultDensity;
    // Out-of-range numbers are pulled in, not refused: 1.5 gives 1 and -0.2 gives 0.
    return std::clamp(value->get<double>(), 0.0, 1.0);
}

}
