#include "core/Lake/LakeClouds.h"

#include "core/Primitives/Canvas.h"
#include "core/Primitives/SeededRNG.h"

#include <array>

namespace dioravel::LakeClouds {

namespace {

constexpr int shapes = 6;

// From the top row down: the shaded top, the body and the lit underside; an underside shade row
// under some shapes takes the top's colour.
struct Shades {
    RGBA top, body, lit;
};

// The day's are the plate's own streak colours; at sunset they warm, at night they sink into the
// dark blue (the sky's night tint darkens them further).
constexpr std::array<Shades, 3> phases { Shades { { 104, 60, 110, 255 }, { 140, 80, 124, 255 }, { 178, 102, 134, 255 } },
    Shades { { 122, 62, 104, 255 }, { 172, 88, 116, 255 }, { 226, 132, 124, 255 } },
    Shades { { 50, 40, 82, 255 }, { 64, 52, 98, 255 }, { 90, 76, 122, 255 } } };

// A row's span, from and to inclusive; its last `broken` texels at each end show every other one,
// as the plate's streaks end.
struct Span {
    int from, to, broken;
};

struct Shape {
    int width = 0;
    std::vector<std::pair<Span, int>> rows; // a span and its shade (0 top, 1 body, 2 lit)
};

Shape shape(int k)
{
    SeededRNG rng(std::uint64_t(700 + k));
    Shape made;
    made.width = 22 + 6 * k + int(rng.below(6));
    const int w = made.width;
    const int topFrom = w / 4 + int(rng.below(4));
    const int topTo = w * 7 / 10 - int(rng.below(3));
    const int bodyFrom = 2 + int(rng.below(4));
    const int bodyTo = w - 3 - int(rng.below(4));
    made.rows.push_back({ { topFrom, topTo, 1 }, 0 });
    made.rows.push_back({ { bodyFrom, bodyTo, 2 }, 1 });
    made.rows.push_back({ { 0, w - 1, 3 }, 2 });
    if (k % 2 == 1)
        made.rows.push_back({ { w / 3, w - w / 4, 2 }, 0 });
    return made;
}

Canvas paint(const Shape& shape, const Shades& shades)
{
    Canvas canvas(shape.width, int(shape.rows.size()));
    const std::array<RGBA, 3> colours { shades.top, shades.body, shades.lit };
    for (std::size_t row = 0; row < shape.rows.size(); ++row) {
        const auto& [span, shade] = shape.rows[row];
        for (int x = span.from; x <= span.to; ++x) {
            const bool end = x < span.from + span.broken || x > span.to - span.broken;
            if (!end || (x - span.from) % 2 == 0)
                canvas.set(x, int(row), colours[std::size_t(shade)]);
        }
    }
    return canvas;
}

std::vector<Sky::CloudArt> made()
{
    std::vector<Sky::CloudArt> all;
    for (int k = 0; k < shapes; ++k) {
        const Shape cloud = shape(k);
        Sky::CloudArt art;
        for (std::size_t phase = 0; phase < phases.size(); ++phase)
            art[phase] = Texture::make(paint(cloud, phases[phase]).image(), Filtering::nearest);
        all.push_back(std::move(art));
    }
    return all;
}

}

const std::vector<Sky::CloudArt>& art()
{
    static const std::vector<Sky::CloudArt> all = made();
    return all;
}

}
