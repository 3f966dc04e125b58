#include "core/SideView/Scene/FoliageSway.h"

#include "core/SideView/PixelTone.h"
#include "core/SideView/Regions.h"
#include "platform/stage/PixelMath.h"
#include "platform/stage/SpriteNode.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dioravel::FoliageSway {

namespace {

constexpr std::uint8_t solidAlpha = 128;
constexpr float stillMask = 0.004f;
constexpr float tintEpsilon = 0.0001f;
constexpr int minRampSpan = 3;
constexpr Vec2 defaultTexel { 1.0f / 896, 1.0f / 512 };
// A grid finer than this many cells a side is not a picture's pixels.
constexpr int maxGridSide = 16384;
constexpr float maxAmplitude = 256;
// The sprite's own picture, kept in step by syncTint, so that the effect can read whole rows.
constexpr std::string_view pictureUniform = "u_picture";

// Opaque black: nothing sways.
Image blankMask(int width, int height)
{
    Image mask = Image::blank(width, height);
    for (std::size_t i = 3; i < mask.pixels.size(); i += 4)
        mask.pixels[i] = 255;
    return mask;
}

std::vector<bool> allowedPixels(int width, int height, std::optional<std::span<const Rect>> within)
{
    std::vector<bool> allowed(std::size_t(width) * std::size_t(height), !within);
    if (!within)
        return allowed;
    for (const Rect& rect : *within) {
        int x0 = std::max(0, clampToInt(rect.minX(), 0, width));
        int x1 = std::min(width, clampToInt(std::ceil(rect.maxX()), 0, width));
        int y0 = std::max(0, clampToInt(rect.minY(), 0, height));
        int y1 = std::min(height, clampToInt(std::ceil(rect.maxY()), 0, height));
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x)
                allowed[std::size_t(y) * std::size_t(width) + std::size_t(x)] = true;
        }
    }
    return allowed;
}

bool tooLarge(const Regions::Region& patch, const CrownLimit& limit)
{
    double width = patch.width();
    double height = patch.height();
    return width > limit.maxWidth || height > limit.maxHeight || patch.cells > limit.maxPixels
        || width > height * limit.maxAspect;
}

// The 3 x 3 maximum: a horizontal pass, then a vertical one over its result.
void spread(std::vector<std::uint8_t>& values, int width, int height)
{
    std::vector<std::uint8_t> across(values.size());
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = &values[std::size_t(y) * std::size_t(width)];
        std::uint8_t* out = &across[std::size_t(y) * std::size_t(width)];
        for (int x = 0; x < width; ++x) {
            std::uint8_t v = row[x];
            if (x > 0)
                v = std::max(v, row[x - 1]);
            if (x < width - 1)
                v = std::max(v, row[x + 1]);
            out[x] = v;
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            std::uint8_t v = across[i];
            if (y > 0)
                v = std::max(v, across[i - std::size_t(width)]);
            if (y < height - 1)
                v = std::max(v, across[i + std::size_t(width)]);
            values[i] = v;
        }
    }
}

// Where a pixel (its centre, in pixels from the bottom-left) is in the wave across the picture.
float phaseAt(float px, float py)
{
    return std::sin(px * 0.021f + py * 0.013f) * 2.2f + px * 0.006f + py * 0.004f;
}

float waveAt(float time, float phase)
{
    return std::sin(time * 1.05f + phase) * 0.75f + std::sin(time * 2.3f + phase * 1.7f) * 0.25f;
}

// What the effect needs of each cell of the texel grid, worked out once: the mask value and the
// cell's phase across the picture. Phases are written and read only for cells that move, so the
// still parts of a large picture cost no memory pages.
struct SwayTable {
    int columns = 0;
    int rows = 0;
    Vec2 texel {};
    std::vector<std::uint8_t> strength; // the mask's byte; 0 where the cell never moves
    std::unique_ptr<float[]> phase;

    std::size_t cell(float u, float v) const
    {
        int cx = clampToInt(std::floor(u / texel[0]), 0, columns - 1);
        int cy = clampToInt(std::floor(v / texel[1]), 0, rows - 1);
        return std::size_t(cy) * std::size_t(columns) + std::size_t(cx);
    }
};

std::shared_ptr<const SwayTable> tableFor(const TexturePtr& mask, Vec2 texel)
{
    auto table = std::make_shared<SwayTable>();
    table->texel = texel;
    table->columns = clampToInt(std::ceil(1 / texel[0]), 1, maxGridSide);
    table->rows = clampToInt(std::ceil(1 / texel[1]), 1, maxGridSide);
    std::size_t cells = std::size_t(table->columns) * std::size_t(table->rows);
    table->strength.assign(cells, 0);
    table->phase.reset(new float[cells]);
    TextureSampler sampler(mask.get(), {});
    for (int cy = 0; cy < table->rows; ++cy) {
        for (int cx = 0; cx < table->columns; ++cx) {
            float px = float(cx) + 0.5f;
            float py = float(cy) + 0.5f;
            std::uint8_t s = sampler.sample(px * texel[0], py * texel[1]).r;
            if (!(float(s) / 255.0f > stillMask))
                continue;
            std::size_t i = std::size_t(cy) * std::size_t(table->columns) + std::size_t(cx);
            table->strength[i] = s;
            table->phase[i] = phaseAt(px, py);
        }
    }
    return table;
}

bool usableTexel(Vec2 texel)
{
    return std::isfinite(texel[0]) && std::isfinite(texel[1]) && texel[0] > 0 && texel[1] > 0 && texel[0] <= 1
        && texel[1] <= 1;
}

}

std::optional<Image> load(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return std::nullopt;
    auto image = ImageIO::read(path);
    if (!image)
        return std::nullopt;
    return std::move(image).value();
}

bool isFoliage(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    const std::uint8_t rgba[4] = { red, green, blue, 255 };
    return PixelTone::of(rgba).isLeafy();
}

Image autoMask(const Image& image, std::optional<std::span<const Rect>> within, std::optional<CrownLimit> crownsOnly)
{
    if (image.empty() || !image.consistent())
        return image;
    int width = image.width;
    int height = image.height;
    std::size_t count = std::size_t(width) * std::size_t(height);
    std::vector<bool> allowed = allowedPixels(width, height, within);
    std::vector<std::uint8_t> foliage(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = &image.pixels[i * 4];
        foliage[i] = allowed[i] && p[3] >= solidAlpha && isFoliage(p[0], p[1], p[2]);
    }
    if (std::find(foliage.begin(), foliage.end(), 1) == foliage.end())
        return blankMask(width, height);
    Regions patches = Regions::find(foliage, width, height);

    std::vector<std::uint8_t> values(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        if (patches.label[i] == Regions::none)
            continue;
        const Regions::Region& patch = patches.regions[std::size_t(patches.label[i])];
        int span = patch.bottom - patch.top;
        if (span < minRampSpan || (crownsOnly && tooLarge(patch, *crownsOnly)))
            continue;
        int row = int(i / std::size_t(width));
        double v = std::pow(double(patch.bottom - row) / span, 1.5);
        values[i] = std::uint8_t(std::min(255.0, std::round(255 * v)));
    }
    spread(values, width, height);

    Image mask = blankMask(width, height);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* p = &mask.pixels[i * 4];
        p[0] = p[1] = p[2] = values[i];
    }
    return mask;
}

TexturePtr texture(const Image& mask)
{
    if (!mask.consistent())
        return Texture::make(mask);
    // The grey in red, whatever the mask's alpha: the effect reads only red.
    Image opaque = mask;
    for (std::size_t i = 3; i < opaque.pixels.size(); i += 4)
        opaque.pixels[i] = 255;
    return Texture::make(std::move(opaque));
}

int shift(double time, float px, float py, float s, float amp)
{
    return int(std::floor(waveAt(float(time), phaseAt(px, py)) * s * amp + 0.5f));
}

std::shared_ptr<Effect> attach(SpriteNode& sprite, TexturePtr mask, float amp, std::optional<Size> texel)
{
    Vec2 cellSize = defaultTexel;
    if (texel)
        cellSize = { float(texel->width), float(texel->height) };
    else if (sprite.texture && !sprite.texture->empty())
        cellSize = { 1.0f / float(sprite.texture->width()), 1.0f / float(sprite.texture->height()) };
    if (!usableTexel(cellSize))
        cellSize = defaultTexel;

    auto table = tableFor(mask, cellSize);
    auto effect = std::make_shared<Effect>();
    effect->uniforms.set("u_mask", mask);
    effect->uniforms.set("u_amp", amp);
    effect->uniforms.set("u_texel", cellSize);
    effect->uniforms.set("u_tint", Vec4 { 0, 0, 0, 0 });
    effect->uniforms.set(pictureUniform, sprite.texture);
    effect->function = [table](const EffectContext& context, std::span<const TexCoord> coords, std::span<Pixel> out) {
        if (coords.empty())
            return;
        auto amplitude = context.uniforms.get<float>("u_amp");
        // Bounded, so that every shift is a whole number an int holds.
        amplitude = std::isfinite(amplitude) ? std::clamp(amplitude, -maxAmplitude, maxAmplitude) : 0.0f;
        auto tint = context.uniforms.get<Vec4>("u_tint");
        PixelMath::Shade shade({ tint[0], tint[1], tint[2], 1 }, tint[3], 255);
        auto time = float(context.time);
        auto shiftAt = [&](std::size_t cell) {
            std::uint8_t s = table->strength[cell];
            return s ? std::floor(waveAt(time, table->phase[cell]) * (float(s) / 255.0f) * amplitude + 0.5f) : 0.0f;
        };
        // Drawn one picture pixel per device pixel, the common case: whole texel indices along the row.
        auto picture = context.uniforms.get<TexturePtr>(pictureUniform);
        std::size_t first = table->cell(coords.front().u, coords.front().v);
        std::size_t last = table->cell(coords.back().u, coords.back().v);
        if (picture && picture->width() == table->columns && picture->height() == table->rows
            && picture->width() == context.texture.width() && picture->height() == context.texture.height()
            && last - first + 1 == coords.size() && first / std::size_t(table->columns) == last / std::size_t(table->columns)) {
            int columns = table->columns;
            int cx = int(first % std::size_t(columns));
            int cy = int(first / std::size_t(columns));
            const std::uint8_t* row = picture->row(table->rows - 1 - cy);
            for (std::size_t i = 0; i < coords.size(); ++i, ++cx) {
                int source = table->strength[first + i] ? std::clamp(cx - int(shiftAt(first + i)), 0, columns - 1) : cx;
                const std::uint8_t* texel = row + source * 4;
                // Most of a plane is clear sky or still ground: no arithmetic for those.
                if (texel[3] == 0)
                    out[i] = {};
                else if (!shade.tinted)
                    out[i] = { texel[0], texel[1], texel[2], texel[3] };
                else
                    shade.apply(texel, &out[i].r);
            }
            return;
        }
        for (std::size_t i = 0; i < coords.size(); ++i) {
            float u = coords[i].u;
            float v = coords[i].v;
            u -= shiftAt(table->cell(u, v)) * table->texel[0];
            Pixel texel = context.texture.sample(u, v);
            shade.apply(&texel.r, &out[i].r);
        }
    };
    sprite.effect = effect;
    syncTint(sprite);
    return effect;
}

void syncTint(SpriteNode& sprite)
{
    if (!sprite.effect)
        return;
    Uniforms& uniforms = sprite.effect->uniforms;
    if (uniforms.find(pictureUniform) && uniforms.get<TexturePtr>(pictureUniform) != sprite.texture)
        uniforms.set(pictureUniform, sprite.texture);
    const UniformValue* held = uniforms.find("u_tint");
    const Vec4* current = held ? std::get_if<Vec4>(held) : nullptr;
    if (!current)
        return;
    auto factor = float(sprite.colorBlendFactor);
    if (factor > tintEpsilon) {
        Vec4 wanted { float(sprite.color.red), float(sprite.color.green), float(sprite.color.blue), factor };
        if (wanted != *current)
            uniforms.set("u_tint", wanted);
    } else if ((*current)[3] != 0) {
        uniforms.set("u_tint", Vec4 { 0, 0, 0, 0 });
    }
}

}
