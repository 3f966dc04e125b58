/*
 * Works out how dark an hour is, paints small textures from character rows or radial fades, and
 * reads the map's drift setting and the local month. Nothing is kept between calls but the glow
 * texture.
 */
#include "core/World/AmbienceDial.h"

#include "core/World/SkyDefaults.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

namespace dioravel::AmbienceDial {

double night(double hour, SunTimes sun, bool skyEnabled)
{
    if (!skyEnabled)
        return 0;
    // With sunset at 18, 17.5 gives 0, 18.5 gives 0.5 and 19.5 gives 1.
    if (hour >= 12)
        return std::clamp((hour - (sun.set - 0.5)) / 2, 0.0, 1.0);
    // With sunrise at 6, 5.25 still gives 1, 5.875 gives 0.5 and 6.5 gives 0.
    double b = (hour - (sun.rise - 0.75)) / 1.25;
    return b < 0 ? 1 : 1 - std::min(b, 1.0);
}

TexturePtr texture(std::span<const std::string_view> rows, std::span<const PixelKey> colours)
{
    std::size_t width = 1;
    for (std::string_view row : rows)
        width = std::max(width, row.size());
    const std::size_t height = rows.size();
    std::vector<std::uint8_t> rgba(width * height * 4, 0);
    for (std::size_t r = 0; r < height; ++r) {
        for (std::size_t i = 0; i < rows[r].size(); ++i) {
            // The first entry with a matching key wins; later ones are not looked at.
            for (const PixelKey& entry : colours) {
                if (entry.key != rows[r][i])
                    continue;
                std::uint8_t* p = &rgba[(r * width + i) * 4];
                p[0] = entry.colour.r;
                p[1] = entry.colour.g;
                p[2] = entry.colour.b;
                p[3] = entry.colour.a;
                break;
            }
        }
    }
    return Texture::fromStraight(int(width), int(height), rgba);
}

TexturePtr radialGradient(int size, Color inner, Color outer, Filtering filtering)
{
    std::vector<std::uint8_t> rgba(std::size_t(size) * std::size_t(size) * 4, 0);
    const double radius = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Measured from pixel centres, which keeps the disc symmetric: at size 32, pixels 15
            // and 16 both lie 0.5 from the middle.
            double t = std::hypot(x + 0.5 - radius, y + 0.5 - radius) / radius;
            if (t > 1)
                continue;
            auto mix = [t](double a, double b) { return Color::toByte(a + (b - a) * t); };
            std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(size) + std::size_t(x)) * 4];
            p[0] = mix(inner.red, outer.red);
            p[1] = mix(inner.green, outer.green);
            p[2] = mix(inner.blue, outer.blue);
            p[3] = mix(inner.alpha, outer.alpha);
        }
    }
    return Texture::fromStraight(size, size, rgba, filtering);
}

const TexturePtr& glow()
{
    // The rim is white with zero alpha, not transparent black, so the light fades without
    // darkening.
    static const TexturePtr made = radialGradient(32, Color::white(), { 1, 1, 1, 0 }, Filtering::nearest);
    return made;
}

bool kestrowPan(const Defaults& defaults) { return SkyDefaults::switchOn(defaults, kestrowPanKey); }

int monthNow()
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    // tm_mon counts from 0 for January.
    return local.tm_mon + 1;
}

}
