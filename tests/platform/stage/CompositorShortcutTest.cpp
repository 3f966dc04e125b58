#include "platform/stage/Compositor.h"
#include "platform/stage/Effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <span>
#include <utility>
#include <vector>

namespace dioravel {
namespace {

constexpr int targetWidth = 96;
constexpr int targetHeight = 72;

// A texture with clear, translucent and opaque texels, so skipped and blended texels both show;
// with alike rows, every row is the first.
TexturePtr texture(int width, int height, Filtering filtering, bool alikeRows = false)
{
    Image image = Image::blank(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixel(x, alikeRows ? 0 : y);
            if (alikeRows && y > 0) {
                std::copy_n(p, 4, image.pixel(x, y));
                continue;
            }
            auto alpha = std::uint8_t((x * 37 + y * 91) % 5 == 0 ? 0 : (x * 53 + y * 29) % 256);
            p[0] = std::uint8_t(alpha * ((x * 7) % 11) / 10);
            p[1] = std::uint8_t(alpha * ((y * 5) % 9) / 8);
            p[2] = std::uint8_t(alpha / 2);
            p[3] = alpha;
            // Colour bytes under some clear texels, which no path may show.
            if (alpha == 0 && (x + y) % 2 == 1)
                p[0] = 90;
        }
    }
    return Texture::make(std::move(image), filtering);
}

// Shows its texture as it is below the middle, and with red and green swapped above it.
const Effect& swappingEffect()
{
    static const Effect effect = [] {
        Effect made;
        made.function = [](const EffectContext& context, std::span<const TexCoord> coords, std::span<Pixel> out) {
            for (std::size_t i = 0; i < coords.size(); ++i) {
                Pixel pixel = context.texture.sample(coords[i].u, coords[i].v);
                if (coords[i].v >= 0.5f)
                    std::swap(pixel.r, pixel.g);
                out[i] = pixel;
            }
        };
        made.showsTexture = [](const EffectContext&, float v) { return v < 0.5f; };
        return made;
    }();
    return effect;
}

// Shows its texture in five bands up the quad: as it is, with red and green swapped, and moved
// 2 texels left, 3 right and 40 right (past any edge), whole texels of the texture it samples.
const Effect& shiftingEffect()
{
    static const Effect effect = [] {
        constexpr int swapped = 1;
        constexpr int shifts[] = { 0, 0, -2, 3, 40 };
        auto band = [](float v) { return std::clamp(int(v * 5), 0, 4); };
        Effect made;
        made.function = [=](const EffectContext& context, std::span<const TexCoord> coords, std::span<Pixel> out) {
            for (std::size_t i = 0; i < coords.size(); ++i) {
                const int at = band(coords[i].v);
                const double u = coords[i].u - double(shifts[at]) / context.texture.width();
                Pixel pixel = u >= 0 && u <= 1 ? context.texture.sample(float(u), coords[i].v) : Pixel {};
                if (at == swapped)
                    std::swap(pixel.r, pixel.g);
                out[i] = pixel;
            }
        };
        made.shiftsTexture = [=](const EffectContext&, float v) { return band(v) == swapped ? std::nullopt : std::optional(shifts[band(v)]); };
        return made;
    }();
    return effect;
}

// Seeded noise under every drawn case, made once: each case draws over copies.
const Image& background()
{
    static const Image backdrop = [] {
        Image image = Image::blank(targetWidth, targetHeight);
        std::mt19937 random(7);
        for (std::uint8_t& byte : image.pixels)
            byte = std::uint8_t(random());
        return image;
    }();
    return backdrop;
}

struct Geometry {
    double x;
    double y;
    double width;
    double height;
    double rotation;
    double scale;
};

// Placed quads: whole and fractional places, tiny and tall sizes, angles near and far from the
// axes, mirrored, and quads reaching past the target's edges.
const Geometry geometries[] = {
    { 48, 36, 20, 30, -0.55, 1 },
    { 47.3, 35.8, 60, 160, -0.55, 1 },
    { 10.5, 60.25, 1, 1, 0.3, 1 },
    { 50, 30, 3, 90, 1.2, 1 },
    { 40, 40, 30, 2, 0.001, 1 },
    { 20, 20, 25, 25, std::numbers::pi / 4, 1.5 },
    { 70, 10, 40, 30, std::numbers::pi / 2 + 1e-9, 1 },
    { 0, 0, 50, 50, 2.8, 1 },
    { 95.5, 71.5, 12, 12, -2.2, 0.7 },
    { 48, 36, 16, 24, 0.7, -1 },
    { 30, 50, 8, 8, 1e-12, 3 },
};

const BlendMode modes[] = { BlendMode::alpha, BlendMode::add, BlendMode::multiply, BlendMode::multiplyX2 };
const std::uint8_t alphas[] = { 255, 128, 13 };
// Clip boxes: the whole target, a box, a column, boxes that do not overlap drawn at once, and
// boxes reaching past the target's edges with an empty one among them (drawn only inside it).
const std::vector<PixelBox> clipSets[] = {
    { { 0, 0, targetWidth, targetHeight } },
    { { 13, 9, 61, 44 } },
    { { 40, 0, 41, targetHeight } },
    { { 5, 3, 30, 20 }, { 30, 3, 70, 8 }, { 60, 50, targetWidth, targetHeight }, { 2, 21, 3, 60 } },
    { { -9, 20, 25, targetHeight + 7 }, { 30, 30, 30, 45 }, { 50, -5, targetWidth + 9, 12 } },
};

DrawItem itemFor(const Geometry& at, const Texture* textured, BlendMode mode, std::uint8_t alpha)
{
    DrawItem item;
    item.quad.rect = { -at.width / 2, -at.height / 2, at.width, at.height };
    item.quad.texture = textured;
    item.quad.color = { 0.9, 0.4, 0.2, 0.7 };
    item.quad.colorBlendFactor = textured ? 0.3 : 0;
    item.quad.blendMode = mode;
    double c = std::cos(at.rotation) * at.scale;
    double s = std::sin(at.rotation) * at.scale;
    // Scene y up to target y down.
    item.toTarget = { c, -s, -s, -c, at.x, at.y };
    item.alpha = alpha;
    return item;
}

// The item drawn over the background by the shortcuts through all clips at once, and by the plain
// paths clip by clip.
std::pair<Image, Image> drawnBothWays(Compositor& fast, Compositor& plain, const DrawItem& item, double time,
    const std::vector<PixelBox>& clips)
{
    std::pair<Image, Image> drawn { background(), background() };
    fast.draw(item, drawn.first, time, clips);
    for (const PixelBox& clip : clips)
        plain.draw(item, drawn.second, time, clip);
    return drawn;
}

// Every quad of a table drawn by the shortcuts and by the plain paths, whatever it shows, through
// an effect or not, tinted or not, however it blends, through every clip; the shortcuts draw
// several clips at once, the plain paths one by one.
void expectShortcutsDrawAsPlainPaths(std::span<const Geometry> placed)
{
    TexturePtr nearest = texture(7, 5, Filtering::nearest);
    TexturePtr linear = texture(9, 6, Filtering::linear);
    TexturePtr strip = texture(64, 4, Filtering::linear, true);
    ASSERT_TRUE(strip->rowsAlike());
    struct Fill {
        const Texture* texture;
        const Effect* effect;
    };
    std::vector<Fill> fills;
    for (const Texture* texture : { static_cast<const Texture*>(nullptr), nearest.get(), linear.get(), strip.get() }) {
        for (const Effect* effect : { static_cast<const Effect*>(nullptr), &swappingEffect() })
            fills.push_back({ texture, effect });
    }
    Compositor fast;
    Compositor plain(false);
    for (const Geometry& at : placed) {
        for (const Fill& fill : fills) {
            for (BlendMode mode : modes) {
                for (std::uint8_t alpha : alphas) {
                    for (const std::vector<PixelBox>& clips : clipSets) {
                        for (double tint : { 0.0, 0.3, 1.0 }) {
                            DrawItem item = itemFor(at, fill.texture, mode, alpha);
                            item.quad.colorBlendFactor = fill.texture ? tint : 0;
                            // Last, a red beyond 1: premultiplied, a byte above its alpha.
                            item.quad.color.red = tint == 1.0 ? 1.8 : 0.9;
                            item.quad.effect = fill.effect;
                            auto [quick, whole] = drawnBothWays(fast, plain, item, 1, clips);
                            ASSERT_EQ(quick.pixels, whole.pixels)
                                << "quad at " << at.x << ", " << at.y << " size " << at.width << "x" << at.height << " turned "
                                << at.rotation << " scaled " << at.scale << ", blend " << int(mode) << ", alpha " << int(alpha)
                                << ", tint " << tint << ", clip left " << clips[0].left << (fill.effect ? ", effect" : "");
                        }
                    }
                }
            }
        }
    }
}

// Rotated quads tested only where their rows reach draw what testing their whole bounding box
// draws.
TEST(CompositorShortcuts, RotatedQuadsDrawTheirWholeBoundingBoxesPixels)
{
    expectShortcutsDrawAsPlainPaths(geometries);
}

// Stretched and mirrored quads whose rows are gathered (from texels tinted beforehand) and blended
// as bytes draw what blending texel by texel draws.
TEST(CompositorShortcuts, StretchedQuadsDrawWhatTexelByTexelDraws)
{
    const Geometry stretched[] = {
        { 40, 30, 13, 9, 0, 2.5 },
        { 20, 40, 7, 5, 0, -1.5 },
        { 70.5, 20.3, 30, 12, 0, 0.6 },
    };
    expectShortcutsDrawAsPlainPaths(stretched);
}

// Nearest textures drawn one texel per pixel, whose texel columns and rows are worked out from
// the first, draw what finding each pixel's texel draws: at whole places and beside them, with
// the quad's edges at whole and half pixels, part of a larger texture, mirrored, reaching past
// the target's edges, opaque (whose rows are copied) or not, through an effect or not (one that
// shows rows of the texture as they are, or moved by whole texels), however they blend and
// through whatever clips.
TEST(CompositorShortcuts, OneTexelPerPixelDrawsWhatColumnByColumnDraws)
{
    TexturePtr whole = texture(23, 17, Filtering::nearest);
    // Columns 5 to 16 and rows 3 to 11 of it: the texel columns start inside the parent's rows.
    TexturePtr part = Texture::sub(whole, { 5.0 / 23, 5.0 / 17, 12.0 / 23, 9.0 / 17 });
    ASSERT_EQ(part->width(), 12);
    Image solid = Image::blank(23, 17);
    for (std::size_t i = 0; i < solid.pixels.size(); ++i)
        solid.pixels[i] = i % 4 == 3 ? 255 : std::uint8_t(i * 29 % 251);
    TexturePtr opaque = Texture::make(std::move(solid), Filtering::nearest);
    TexturePtr opaquePart = Texture::sub(opaque, { 5.0 / 23, 5.0 / 17, 12.0 / 23, 9.0 / 17 });
    ASSERT_TRUE(opaque->isOpaque() && opaquePart->isOpaque());
    struct Case {
        const Texture* texture;
        double left;
        double bottom;
        double x;
        double y;
        double xScale;
        double yScale = -1;
    };
    const Case cases[] = {
        { whole.get(), 0, 0, 30, 40, 1 },
        { whole.get(), -11, -8, 48, 36, 1 },
        { whole.get(), -11.5, -8.5, 48, 36, 1 },
        { whole.get(), -11, -8, 48.5, 36.25, 1 },
        { whole.get(), 0, 0, -9, -4, 1 },
        { whole.get(), 0, 0, 85, 66, 1 },
        { whole.get(), -4, 0, 60, 10, -1 },
        { whole.get(), -4, 2, 60, 10, 1, 1 },
        { part.get(), -6, -4, 40, 30, 1 },
        { part.get(), 3, 5, 1, 70, 1 },
        { opaque.get(), -11, -8, 48, 36, 1 },
        { opaque.get(), -11.5, -8.5, 48, 36, 1 },
        { opaque.get(), 0, 0, 85, 66, 1 },
        { opaque.get(), -4, 2, 60, 10, 1, 1 },
        { opaquePart.get(), -6, -4, 40, 30, 1 },
    };
    Compositor fast;
    Compositor plain(false);
    for (const Case& drawn : cases) {
        for (const Effect* effect : { static_cast<const Effect*>(nullptr), &swappingEffect(), &shiftingEffect() }) {
            for (BlendMode mode : modes) {
                for (std::uint8_t alpha : alphas) {
                    for (double tint : { 0.0, 0.3 }) {
                        for (const std::vector<PixelBox>& clips : clipSets) {
                            DrawItem item;
                            item.quad.texture = drawn.texture;
                            item.quad.rect = { drawn.left, drawn.bottom, double(drawn.texture->width()), double(drawn.texture->height()) };
                            item.quad.color = { 0.9, 0.4, 0.2, 0.7 };
                            item.quad.colorBlendFactor = tint;
                            item.quad.blendMode = mode;
                            item.quad.effect = effect;
                            item.toTarget = { drawn.xScale, 0, 0, drawn.yScale, drawn.x, drawn.y };
                            item.alpha = alpha;
                            auto [quick, each] = drawnBothWays(fast, plain, item, 1, clips);
                            ASSERT_EQ(quick.pixels, each.pixels)
                                << "case " << (&drawn - cases) << ", blend " << int(mode) << ", alpha " << int(alpha) << ", tint "
                                << tint << ", clip left " << clips[0].left << (effect ? ", effect" : "");
                        }
                    }
                }
            }
        }
    }
}

// A turned textured quad drawn again at later times, moved by whole pixels (its samples then kept
// and shifted), draws what sampling afresh draws, whatever it shows and however it blends.
TEST(CompositorShortcuts, KeptTurnedSamplesDrawWhatFreshSamplesDraw)
{
    TexturePtr nearest = texture(7, 5, Filtering::nearest);
    TexturePtr linear = texture(9, 6, Filtering::linear);
    TexturePtr strip = texture(64, 4, Filtering::linear, true);
    const Texture* fills[] = { nearest.get(), linear.get(), strip.get() };
    const std::pair<int, int> moves[] = { { 0, 0 }, { 3, -2 }, { -29, 17 }, { 0, 0 } };
    Compositor fast;
    Compositor plain(false);
    double time = 0;
    for (const Geometry& at : geometries) {
        for (const Texture* fill : fills) {
            for (auto [right, down] : moves) {
                for (BlendMode mode : modes) {
                    for (std::uint8_t alpha : alphas) {
                        for (const std::vector<PixelBox>& clips : clipSets) {
                            DrawItem item = itemFor(at, fill, mode, alpha);
                            item.toTarget.tx += right;
                            item.toTarget.ty += down;
                            time += 1;
                            auto [quick, fresh] = drawnBothWays(fast, plain, item, time, clips);
                            ASSERT_EQ(quick.pixels, fresh.pixels)
                                << "quad at " << at.x << ", " << at.y << " turned " << at.rotation << " moved " << right << ", "
                                << down << ", blend " << int(mode) << ", alpha " << int(alpha) << ", clip left " << clips[0].left;
                        }
                    }
                }
            }
        }
    }
}

// Stretched nearest quads drawn again moved by whole pixels (their samples then kept and
// shifted), among other quads that take the kept samples' places, draw what gathering texel by
// texel draws, tinted or not, however they blend; quads at fractional places are not kept.
TEST(CompositorShortcuts, KeptStretchedSamplesDrawWhatFreshSamplesDraw)
{
    TexturePtr nearest = texture(7, 5, Filtering::nearest);
    const Geometry stretched[] = {
        { 40, 30, 13, 9, 0, 2 },
        { 21, 40, 7, 5, 0, -1.5 },
        { 70.5, 20.25, 30, 12, 0, 0.6 },
        { 30, 36, 40, 30, 0, 3 },
    };
    const std::pair<int, int> moves[] = { { 0, 0 }, { 3, -2 }, { -29, 17 }, { 0, 0 }, { 1, 0 } };
    Compositor fast;
    Compositor plain(false);
    for (int round = 0; round < 2; ++round) {
        for (auto [right, down] : moves) {
            for (const Geometry& at : stretched) {
                for (BlendMode mode : { BlendMode::alpha, BlendMode::add }) {
                    for (std::uint8_t alpha : alphas) {
                        for (double tint : { 0.0, 0.3 }) {
                            const std::vector<PixelBox>& clips = clipSets[std::size_t(right + down + round) % std::size(clipSets)];
                            DrawItem item = itemFor(at, nearest.get(), mode, alpha);
                            item.quad.colorBlendFactor = tint;
                            item.toTarget.tx += right;
                            item.toTarget.ty += down;
                            auto [quick, fresh] = drawnBothWays(fast, plain, item, 1, clips);
                            ASSERT_EQ(quick.pixels, fresh.pixels)
                                << "quad at " << at.x << ", " << at.y << " scaled " << at.scale << " moved " << right << ", " << down
                                << ", blend " << int(mode) << ", alpha " << int(alpha) << ", tint " << tint << ", round " << round;
                        }
                    }
                }
            }
        }
    }
}

// More stretched quads than are kept, each drawn once, twice or three times in a row, round after
// round: quads seen once make room first, then those drawn least recently, and every draw shows
// what gathering texel by texel shows.
TEST(CompositorShortcuts, StretchedQuadsPastTheKeptOnesDrawWhatFreshSamplesDraw)
{
    TexturePtr nearest = texture(7, 5, Filtering::nearest);
    Compositor fast;
    Compositor plain(false);
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < 48; ++k) {
            Geometry at { 40.0 + k % 7, 30.0 + k % 5, 7, 5, 0, 1.25 + 0.05 * k };
            DrawItem item = itemFor(at, nearest.get(), BlendMode::alpha, 200);
            for (int again = 0; again <= (k + round) % 3; ++again) {
                auto [quick, fresh] = drawnBothWays(fast, plain, item, 1, clipSets[0]);
                ASSERT_EQ(quick.pixels, fresh.pixels) << "quad " << k << " scaled " << at.scale << ", round " << round << ", draw " << again;
            }
        }
    }
}

// A stretched linear texture drawn again where it was (other clips, alphas and blends, and
// after other quads took the kept samples' places) draws what sampling afresh draws.
TEST(CompositorShortcuts, KeptLinearSamplesDrawWhatFreshSamplesDraw)
{
    TexturePtr small = texture(9, 6, Filtering::linear);
    TexturePtr strip = texture(64, 4, Filtering::linear);
    struct Case {
        const Texture* texture;
        Rect rect;
        Affine toTarget;
    };
    const Case cases[] = {
        { small.get(), { 0, 0, 96, 72 }, { 1, 0, 0, -1, 0, 72 } },
        { small.get(), { -10.3, -7.7, 40.5, 33.1 }, { 1, 0, 0, -1, 48.2, 36.6 } },
        { strip.get(), { 0, 0, 3, 90 }, { -1.5, 0, 0, 1, 60, -5 } },
        { strip.get(), { 0, 0, 200, 1.4 }, { 1, 0, 0, -1, -50, 40 } },
        { small.get(), { 0, 0, 0.6, 0.6 }, { 1, 0, 0, -1, 30.7, 20.2 } },
        { strip.get(), { 5, 5, 30, 20 }, { 2, 0, 0, -2, 0, 80 } },
    };
    Compositor fast;
    Compositor plain(false);
    // Twice round: the second time more quads than are kept have come between.
    for (int round = 0; round < 2; ++round) {
        for (const Case& drawn : cases) {
            for (BlendMode mode : modes) {
                for (std::uint8_t alpha : alphas) {
                    for (const std::vector<PixelBox>& clips : clipSets) {
                        DrawItem item;
                        item.quad.rect = drawn.rect;
                        item.quad.texture = drawn.texture;
                        item.quad.blendMode = mode;
                        item.quad.color = { 0.2, 0.5, 1, 1 };
                        item.quad.colorBlendFactor = alpha == 128 ? 0.5 : 0;
                        item.toTarget = drawn.toTarget;
                        item.alpha = alpha;
                        auto [quick, fresh] = drawnBothWays(fast, plain, item, 1, clips);
                        ASSERT_EQ(quick.pixels, fresh.pixels) << "case " << (&drawn - cases) << ", round " << round << ", blend "
                                                              << int(mode) << ", alpha " << int(alpha) << ", clip left " << clips[0].left;
                    }
                }
            }
        }
    }
}

// Moves the texels of its upper half `u_shift` texels right while the whole seconds are odd,
// shows the texture as it is elsewhere, and says where its output changes.
Effect steppingEffect()
{
    Effect made;
    auto upper = [](float v) { return v >= 0.5f; };
    auto step = [](double time) { return int(std::floor(time)) % 2; };
    made.uniforms.set("u_shift", 1.0f);
    made.function = [=](const EffectContext& context, std::span<const TexCoord> coords, std::span<Pixel> out) {
        float shift = float(step(context.time)) * context.uniforms.get<float>("u_shift") / float(context.texture.width());
        for (std::size_t i = 0; i < coords.size(); ++i)
            out[i] = context.texture.sample(coords[i].u - (upper(coords[i].v) ? shift : 0), coords[i].v);
    };
    made.showsTexture = [=](const EffectContext& context, float v) { return !upper(v) || step(context.time) == 0; };
    made.changes = [=](const EffectContext& context, double since, std::vector<Rect>& changed) {
        if (step(context.time) != step(since))
            changed.push_back({ 0, 0.5, 1, 0.5 });
    };
    return made;
}

// A quad with an effect that tells what changes, drawn again at later times (its output kept and
// drawn again where it changed), moved by whole pixels or not, with its uniforms changed, draws
// what running the effect afresh draws, however it blends and through whatever clips.
TEST(CompositorShortcuts, KeptEffectOutputDrawsWhatTheEffectDrawsAfresh)
{
    TexturePtr nearest = texture(7, 5, Filtering::nearest);
    TexturePtr linear = texture(9, 6, Filtering::linear);
    Effect effect = steppingEffect();
    const Geometry placed[] = {
        { 48, 36, 7, 5, 0, 1 },
        { 40, 30, 13, 9, 0, 2.5 },
        { 70.5, 20.25, 30, 12, 0, 0.6 },
        { 21, 40, 7, 5, 0, -1.5 },
        { 48, 36, 120, 90, 0, 1 },
    };
    struct Moment {
        double time;
        int right;
        int down;
        float shift;
    };
    // The same step, the next, a whole-pixel move, a half-pixel move, other uniforms, back.
    const Moment moments[] = { { 0.2, 0, 0, 1 }, { 0.7, 0, 0, 1 }, { 1.3, 0, 0, 1 }, { 1.9, 3, -2, 1 }, { 2.4, 3, -2, 1 },
        { 3.1, -5, 4, 1 }, { 3.6, -5, 4, 2 }, { 4.2, -5, 4, 2 }, { 5.5, 0, 0, 2 }, { 6.1, 0, 0, 1 } };
    Compositor fast;
    Compositor plain(false);
    for (const Texture* shown : { nearest.get(), linear.get() }) {
        for (const Geometry& at : placed) {
            for (const Moment& moment : moments) {
                if (effect.uniforms.get<float>("u_shift") != moment.shift)
                    effect.uniforms.set("u_shift", moment.shift);
                for (double move : { 0.0, 0.5 }) {
                    for (BlendMode mode : modes) {
                        for (std::uint8_t alpha : alphas) {
                            const std::vector<PixelBox>& clips = clipSets[std::size_t(mode) % std::size(clipSets)];
                            DrawItem item = itemFor(at, shown, mode, alpha);
                            item.quad.effect = &effect;
                            item.toTarget.tx += moment.right + move;
                            item.toTarget.ty += moment.down;
                            auto [quick, fresh] = drawnBothWays(fast, plain, item, moment.time, clips);
                            ASSERT_EQ(quick.pixels, fresh.pixels)
                                << "quad at " << at.x << ", " << at.y << " scaled " << at.scale << " at " << moment.time << " moved "
                                << moment.right + move << ", " << moment.down << ", blend " << int(mode) << ", alpha " << int(alpha)
                                << (shown == linear.get() ? ", linear" : ", nearest");
                        }
                    }
                }
            }
        }
    }
}

// The texel columns and rows of a nearest texture, found four at a time where the processor can,
// are those under each pixel centre one by one: at scales that are no binary fraction, mirrored
// and upright, with centres on or a rounding off texel edges, and quads whose edge pixels reach
// past the texture.
TEST(CompositorShortcuts, TexelColumnsAndRowsAreThoseUnderEachPixelCentre)
{
    TexturePtr nearest = texture(9, 6, Filtering::nearest);
    int checked = 0;
    for (double left : { -4.5, 0.0, -3.0 }) {
        for (int sevenths = -40; sevenths <= 40; ++sevenths) {
            for (int eighths = 0; eighths < 8; ++eighths) {
                if (sevenths == 0)
                    continue;
                DrawItem item;
                item.quad.texture = nearest.get();
                double bottom = left / 1.5;
                item.quad.rect = { left, bottom, 9, 6 };
                double scale = sevenths / 7.0;
                double x = 48 + eighths / 8.0;
                double y = 36 - eighths / 8.0;
                item.toTarget = { scale, 0, 0, -scale, x, y };
                std::vector<int> columns;
                std::vector<int> rows;
                // The smallest cover no pixel centre's row.
                auto covered = Compositor::nearestTexels(item, columns, rows);
                if (!covered)
                    continue;
                ASSERT_EQ(columns.size(), std::size_t(covered->width()));
                ASSERT_EQ(rows.size(), std::size_t(covered->height()));
                for (std::size_t k = 0; k < columns.size(); ++k, ++checked) {
                    double u = ((covered->left + double(k) + 0.5 - x) / scale - left) / 9;
                    ASSERT_EQ(columns[k], texelIndex(u, nearest->width())) << "scale " << scale << " at " << x << ", column " << k;
                }
                for (std::size_t k = 0; k < rows.size(); ++k, ++checked) {
                    double v = ((covered->top + double(k) + 0.5 - y) / -scale - bottom) / 6;
                    ASSERT_EQ(rows[k], texelIndex(1 - v, nearest->height())) << "scale " << scale << " at " << y << ", row " << k;
                }
            }
        }
    }
    EXPECT_GT(checked, 10000);
}

// The taps are found without library calls: the same as flooring and rounding half away from
// zero, at texel centres, halves, edges and beyond.
TEST(CompositorShortcuts, LinearTapsFloorAndRoundAsTheLibraryDoes)
{
    auto reference = [](double position, int n) {
        double texel = position * n - 0.5;
        if (!std::isfinite(texel))
            return LinearTap {};
        double clamped = std::clamp(texel, -1.0, double(n));
        double below = std::floor(clamped);
        auto weight = unsigned(std::round((clamped - below) * 256));
        auto first = int(below);
        if (weight == 256) {
            ++first;
            weight = 0;
        }
        return LinearTap { std::clamp(first, 0, n - 1), std::clamp(first + 1, 0, n - 1), weight };
    };
    std::vector<double> positions = { 0, 1, -0.5, 1.5, -1e300, 1e300, std::nan(""), INFINITY, 0.5, 1.0 / 128, 0.25 + 1.0 / 512,
        std::nextafter(0.5, 0.0), std::nextafter(0.5, 1.0), 1.0 / 3, 2.0 / 3 };
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> spread(-0.2, 1.2);
    for (int i = 0; i < 20000; ++i)
        positions.push_back(spread(random));
    for (int n : { 1, 2, 4, 9, 64, 1000 }) {
        for (int step = 0; step <= 4 * n; ++step) {
            // Positions whose texel offsets are whole 1/512ths: exact halves of a weight step.
            positions.push_back((step / 4.0 + 0.5) / n);
            positions.push_back((step / 4.0 + 0.5 + 1.0 / 512) / n);
        }
        for (double position : positions) {
            LinearTap quick = tapAt(position, n);
            LinearTap expected = reference(position, n);
            ASSERT_TRUE(quick.first == expected.first && quick.second == expected.second && quick.weight == expected.weight)
                << "position " << position << " across " << n;
        }
    }
}

}
}

namespace dioravel {
namespace {

// Large stretched quads, each at a tint of its own (as a fading weather gives them) and drawn
// twice so that its samples are kept: together they hold no more than the budget.
TEST(CompositorShortcuts, KeptStretchedSamplesStayWithinTheirBudget)
{
    constexpr int side = 1024;
    TexturePtr nearest = texture(37, 29, Filtering::nearest);
    Image target = Image::blank(side, side);
    Compositor fast;
    for (int k = 0; k < 24; ++k) {
        DrawItem item = itemFor({ side / 2.0, side / 2.0, 37, 29, 0, side / 29.0 }, nearest.get(), BlendMode::alpha, 255);
        item.quad.color = { 0.2 + 0.03 * k, 0.5, 0.8, 1 };
        for (int again = 0; again < 2; ++again)
            fast.draw(item, target, 0, PixelBox { 0, 0, side, side });
        ASSERT_LE(fast.stretchedBytes(), Compositor::keptStretchedBytes) << "quad " << k;
    }
}

}
}
