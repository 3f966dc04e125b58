#include "core/HalfWorld/Sway/Sway.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace dioravel::Sway {

namespace {

// The divisor of the bend is held at least this far from 0, so a base of 1 or more is still.
constexpr double minBendSpan = 0.01;

}

int shift(double time, double v, double base, double phase, double amp)
{
    const double k = std::max(0.0, v - base) / std::max(minBendSpan, 1 - base);
    const double offset = (std::sin(time * 1.05 + phase) * 0.75 + std::sin(time * 2.3 + phase * 1.7) * 0.25) * amp * k * k;
    const double whole = std::floor(offset + 0.5);
    // A non-finite or absurd attribute moves the row off the texture, never into undefined casts.
    return std::isfinite(whole) ? int(std::clamp(whole, -1e6, 1e6)) : 0;
}

std::shared_ptr<Effect> effect()
{
    static const std::shared_ptr<Effect> shared = [] {
        auto made = std::make_shared<Effect>();
        made->attributes.assign(std::begin(attributes), std::end(attributes));
        made->function = [](const EffectContext& context, std::span<const TexCoord> coords, std::span<Pixel> out) {
            if (coords.empty())
                return;
            auto attribute = [&](std::size_t i) { return i < context.attributes.size() ? double(context.attributes[i]) : 0.0; };
            const double width = attribute(3);
            // One row of the sprite shares its v: the shift is worked out once per output row.
            const int texels = width > 0 ? shift(context.time, coords.front().v, attribute(0), attribute(1), attribute(2)) : 0;
            const double du = width > 0 ? texels / width : 0;
            for (std::size_t i = 0; i < coords.size(); ++i) {
                const double u = coords[i].u - du;
                out[i] = (u >= 0 && u <= 1) ? context.texture.sample(float(u), coords[i].v) : Pixel {};
            }
        };
        return std::shared_ptr<Effect>(std::move(made));
    }();
    return shared;
}

}
