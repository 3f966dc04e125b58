#pragma once

#include "platform/stage/Geometry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

struct AmbienceManifest;
class Defaults;
struct Image;
struct PixelBuffer;

// What makes a side-view world feel alive beyond its avatar: its biome, the kind of particle that
// falls, and where its chimneys, water and flowers are. Positions are pixels of the 896 x 512
// planes, origin at the bottom-left, y up; water rectangles have their origin at the bottom-left.
struct Ambience {
    static constexpr int planeWidth = 896;
    static constexpr int planeHeight = 512;

    std::string biome = "any";
    std::vector<std::string> particles { "leaf" };
    std::vector<Point> chimneys;
    std::vector<Rect> water;
    std::vector<Point> flowers;

    // The default ambience: biome "any", falling leaves, no spots.
    Ambience() = default;
    // The ambience a manifest block describes. Spots that are not finite numbers or lie outside
    // the planes are dropped; water rectangles are cut to the planes.
    explicit Ambience(const AmbienceManifest& manifest);

    // Found in the ground and front planes and the world's description; the default ambience
    // when a plane is empty.
    static Ambience detect(const Image& ground, const Image& front, std::string_view description);

    // The first biome of the word table that the description names as a whole word.
    static std::optional<std::string> biomeFrom(std::string_view description);
    static std::vector<std::string> particlesFor(std::string_view biome, std::string_view description);
    // Top centres of at most four chimneys standing on roofs.
    static std::vector<Point> findChimneys(const PixelBuffer& ground);
    // Centres of at most 40 small flower blobs beside foliage, over the buffers in order.
    static std::vector<Point> findFlowers(std::span<const PixelBuffer> planes, bool white);
    // The sway mask with the low plants under each flower made to sway, where the plane is
    // opaque; the mask unchanged when there is nothing to add or the pictures do not fit.
    static Image addLowPlants(const Image& mask, const Image& plane, std::span<const Point> flowers);

    // The density when the user has not set one.
    static constexpr double defaultDensity = 0.6;
    // The user's ambience density, 0...1; defaultDensity when unset or not a number.
    static double density();
    static double density(const Defaults& defaults);

    friend bool operator==(const Ambience&, const Ambience&) = default;
};

}
