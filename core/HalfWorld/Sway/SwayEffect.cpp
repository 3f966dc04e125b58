#include "core/HalfWorld/Sway/Sway.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace dioravel::Sway {

namespace {

// The divisor of the bend is held at least this far from 0, so a base of 1 or more is still.
constexpr double minBendSpan = 0.01;

// The slow wave of two sines that every row of one sprite follows.
double wave(double time, double phase)
{
    return std::sin(time * 1.05 + phase) * 0.75 + std::sin(time * 2.3 + phase * 1.7) * 0.25;
}

// The whole texels the row at v moves on a wave's value. The further up from the base line, the
// further it moves: the shift never turns back along v.
int shiftOnWave(double wave, double v, double base, double amp)
{
    const double k = std::max(0.0, v - base) / std::max(minBendSpan, 1 - base);
    const double offset = wave * amp * k * k;
    const double whole = std::floor(offset + 0.5);
    // A non-finite or absurd attribute moves the row off the texture, never into undefined casts.
    return std::isfinite(whole) ? int(std::clamp(whole, -1e6, 1e6)) : 0;
}

// A sprite's attributes, 0 when unset.
struct Bend {
    double base = 0;
    double phase = 0;
    double amp = 0;
    double width = 0;

    explicit Bend(std::span<const float> attributes)
    {
        auto attribute = [&](std::size_t i) { return i < attributes.size() ? double(attributes[i]) : 0.0; };
        base = attribute(0);
        phase = attribute(1);
        amp = attribute(2);
        width = attribute(3);
    }
    // Without a width nothing moves.
    int shift(double wave, double v) const { return width > 0 ? shiftOnWave(wave, v, base, amp) : 0; }
};

}

int shift(double time, double v, double base, double phase, double amp)
{
    return shiftOnWave(wave(time, phase), v, base, amp);
}

std::shared_ptr<Effect> effect()
{
    static const std::shared_ptr<Effect> shared = [] {
        auto made = std::make_shared<Effect>();
        made->attributes.assign(std::begin(attributes), std::end(attributes));
        made->function = [](const EffectContext& context, std::span<const TexCoord> coords, std::span<Pixel> out) {
            if (coords.empty())
                return;
            const Bend bend(context.attributes);
            // One row of the sprite shares its v: the shift is worked out once per output row.
            const int texels = bend.shift(wave(context.time, bend.phase), coords.front().v);
            const double du = texels != 0 ? texels / bend.width : 0;
            for (std::size_t i = 0; i < coords.size(); ++i) {
                const double u = coords[i].u - du;
                out[i] = (u >= 0 && u <= 1) ? context.texture.sample(float(u), coords[i].v) : Pixel {};
            }
        };
        // Rows that do not move show the texture as it is, drawn as a plain sprite.
        made->showsTexture = [](const EffectContext& context, float v) {
            const Bend bend(context.attributes);
            return bend.shift(wave(context.time, bend.phase), v) == 0;
        };
        // The bands of texel rows whose shift changed; a band whose edges keep one shift at both
        // times keeps it all across, since the shift never turns back along v.
        made->changes = [](const EffectContext& context, double since, std::vector<Rect>& changed) {
            const Bend bend(context.attributes);
            const double now = wave(context.time, bend.phase);
            const double before = wave(since, bend.phase);
            const int rows = context.texture.height();
            auto still = [&](double v) { return bend.shift(now, v) == bend.shift(before, v); };
            auto add = [&](int first, int end) { changed.push_back({ 0, double(first) / rows, 1, double(end - first) / rows }); };
            // Rows wholly below the base line never move: start at the one that holds it.
            const int lowest = clampToInt(std::floor(bend.base * rows) - 1, 0, rows);
            // The first row of the band of changed rows being gathered.
            std::optional<int> first;
            int lowShift = bend.shift(now, double(lowest) / rows);
            bool lowStill = still(double(lowest) / rows);
            for (int row = lowest; row < rows; ++row) {
                const double top = double(row + 1) / rows;
                const int topShift = bend.shift(now, top);
                const bool topStill = still(top);
                const bool same = lowStill && topStill && lowShift == topShift;
                lowShift = topShift;
                lowStill = topStill;
                if (!same && !first)
                    first = row;
                if (same && first) {
                    add(*first, row);
                    first.reset();
                }
            }
            if (first)
                add(*first, rows);
        };
        return std::shared_ptr<Effect>(std::move(made));
    }();
    return shared;
}

}
