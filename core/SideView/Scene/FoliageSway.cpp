#include "core/SideView/Scene/FoliageSway.h"

#include "core/SideView/PixelTone.h"
#include "core/SideView/Regions.h"
#include "platform/stage/PixelMath.h"
#include "platform/stage/SameBits.h"
#include "platform/stage/SpriteNode.h"

#include <algorithm>
#include <array>
#include <cstring>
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

// The wave is two sines of time plus a phase: sin(a + p) = sin a cos p + cos a sin p, so a cell
// keeps the sines of its phase and a frame takes the sines of its time once. Sine and cosine of
// the first angle of the wave and of the second.
struct WaveTerms {
    float sine = 0;
    float cosine = 0;
    float sine2 = 0;
    float cosine2 = 0;
};

WaveTerms phaseTerms(float phase)
{
    return { std::sin(phase), std::cos(phase), std::sin(phase * 1.7f), std::cos(phase * 1.7f) };
}

WaveTerms timeTerms(double time)
{
    return { float(std::sin(time * 1.05)), float(std::cos(time * 1.05)), float(std::sin(time * 2.3)),
        float(std::cos(time * 2.3)) };
}

// sin(1.05 t + p) * 0.75 + sin(2.3 t + 1.7 p) * 0.25.
float waveAt(const WaveTerms& time, const WaveTerms& phase)
{
    return (time.sine * phase.cosine + time.cosine * phase.sine) * 0.75f
        + (time.sine2 * phase.cosine2 + time.cosine2 * phase.sine2) * 0.25f;
}

// std::floor for the small values of a shift, in steps the compiler can run side by side.
inline int floorToInt(float value)
{
    // Truncation toward zero, then one down where that rounded up.
    auto truncated = int(value);
    return truncated - int(float(truncated) > value);
}

// The phases of a table's moving cells, each term in an array of its own, and the mask byte of
// each as a fraction of 255.
struct CellPhases {
    std::vector<float> sine;
    std::vector<float> cosine;
    std::vector<float> sine2;
    std::vector<float> cosine2;
    std::vector<float> weight;

    void clear()
    {
        for (auto* column : { &sine, &cosine, &sine2, &cosine2, &weight })
            column->clear();
    }
    void push(const WaveTerms& phase, std::uint8_t strength)
    {
        sine.push_back(phase.sine);
        cosine.push_back(phase.cosine);
        sine2.push_back(phase.sine2);
        cosine2.push_back(phase.cosine2);
        weight.push_back(float(strength) / 255.0f);
    }
};

// The shift of each cell strong enough to move, as shiftOf works it out without its test, several
// cells at a time where the processor can.
[[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]] void movingShifts(const WaveTerms& time,
    const CellPhases& phases, float amplitude, std::int16_t* __restrict out)
{
    const float* __restrict sine = phases.sine.data();
    const float* __restrict cosine = phases.cosine.data();
    const float* __restrict sine2 = phases.sine2.data();
    const float* __restrict cosine2 = phases.cosine2.data();
    const float* __restrict weight = phases.weight.data();
    const std::size_t count = phases.weight.size();
    for (std::size_t k = 0; k < count; ++k) {
        float wave = waveAt(time, { sine[k], cosine[k], sine2[k], cosine2[k] });
        out[k] = std::int16_t(floorToInt(wave * weight[k] * amplitude + 0.5f));
    }
}

// Whole pixels a cell with mask byte s moves left. The wave stays within 1, so a cell whose
// greatest move is under half a pixel never moves.
int shiftOf(float wave, std::uint8_t s, float amplitude)
{
    if (float(s) * std::fabs(amplitude) < 127.5f)
        return 0;
    return floorToInt(wave * (float(s) / 255.0f) * amplitude + 0.5f);
}

// The amplitude an effect uses: bounded, so that every shift is a whole number an int holds.
float amplitudeOf(const Uniforms& uniforms)
{
    auto amplitude = uniforms.get<float>("u_amp");
    return std::isfinite(amplitude) ? std::clamp(amplitude, -maxAmplitude, maxAmplitude) : 0.0f;
}

// The smallest mask byte whose cells move at all at this amplitude; 256 when none does.
int leastMovingStrength(float amplitude)
{
    for (int s = 1; s < 256; ++s) {
        if (shiftOf(1, std::uint8_t(s), amplitude) != 0 || shiftOf(-1, std::uint8_t(s), amplitude) != 0)
            return s;
    }
    return 256;
}

// What the effect needs of each cell of the texel grid: the mask value, worked out once, and for
// the cells strong enough to move at the amplitude in use, row by row, their phase. The shifts of
// those cells are kept for the last two times asked for, which is what a frame and the check for
// what changed since the last one need; the effect runs on the thread that draws its scene.
class SwayTable {
public:
    struct Shifts {
        double time = 0;
        float amplitude = 0;
        std::uint64_t picture = 0;
        bool known = false;
        std::vector<std::int16_t> values; // by moving cell
        std::vector<std::uint8_t> rowMoves; // by row: whether any cell of it is shifted
    };

    // `showsTexels`: the sprite is drawn one texel per pixel, each cell showing the texel its
    // shift names, so that a cell among texels of its own bytes as far as it can move shows the
    // same at any shift and is left out.
    SwayTable(const TexturePtr& mask, Vec2 cellSize, bool showsTexels)
        : texel(cellSize)
        , columns(clampToInt(std::ceil(1 / texel[0]), 1, maxGridSide))
        , rows(clampToInt(std::ceil(1 / texel[1]), 1, maxGridSide))
        , m_showsTexels(showsTexels)
    {
        strength.assign(std::size_t(columns) * std::size_t(rows), 0);
        TextureSampler sampler(mask.get(), {});
        for (int cy = 0; cy < rows; ++cy) {
            for (int cx = 0; cx < columns; ++cx) {
                std::uint8_t s = sampler.sample((float(cx) + 0.5f) * texel[0], (float(cy) + 0.5f) * texel[1]).r;
                if (float(s) / 255.0f > stillMask)
                    strength[std::size_t(cy) * std::size_t(columns) + std::size_t(cx)] = s;
            }
        }
    }

    Vec2 texel {};
    int columns = 0;
    int rows = 0;
    std::vector<std::uint8_t> strength; // the mask's byte; 0 where the cell never moves
    // The cells that move at the amplitude in use, in order; where each row's start in it (rows
    // counted from the bottom); their phases.
    std::vector<std::uint32_t> moving;
    std::vector<std::uint32_t> rowStart;
    CellPhases phases;

    std::size_t cell(float u, float v) const { return std::size_t(rowOf(v)) * std::size_t(columns) + std::size_t(columnOf(u)); }
    int columnOf(float u) const { return clampToInt(std::floor(u / texel[0]), 0, columns - 1); }
    int rowOf(float v) const { return clampToInt(std::floor(v / texel[1]), 0, rows - 1); }

    // What the effect reads of its uniforms, looked up again only when they change: a frame
    // asks for it on every row.
    struct Settings {
        std::uint64_t revision = 0;
        float amplitude = 0;
        PixelMath::Shade shade { Color::white(), 0, 255 };
        TexturePtr picture;
    };
    const Settings& settings(const Uniforms& uniforms)
    {
        if (m_settings.revision != uniforms.revision()) {
            auto tint = uniforms.get<Vec4>("u_tint");
            m_settings = { uniforms.revision(), amplitudeOf(uniforms), PixelMath::Shade({ tint[0], tint[1], tint[2], 1 }, tint[3], 255),
                uniforms.get<TexturePtr>(pictureUniform) };
        }
        return m_settings;
    }

    // The picture a cell's texels are looked at in: the sprite's own, when it shows its texels
    // and has one per cell.
    const Texture* shownPicture(const Settings& settings) const
    {
        const Texture* picture = settings.picture.get();
        return m_showsTexels && picture && picture->width() == columns && picture->height() == rows ? picture : nullptr;
    }

    const Shifts& at(double time, const Settings& settings)
    {
        float amplitude = settings.amplitude;
        const Texture* picture = shownPicture(settings);
        std::uint64_t pictureSerial = picture ? picture->serial() : 0;
        for (std::size_t i = 0; i < m_shifts.size(); ++i) {
            const Shifts& held = m_shifts[i];
            if (held.known && sameBits(held.time, time) && sameBits(held.amplitude, amplitude) && held.picture == pictureSerial) {
                m_newest = i;
                return held;
            }
        }
        findMoving(amplitude, picture);
        m_newest = 1 - m_newest;
        Shifts& shifts = m_shifts[m_newest];
        shifts = { time, amplitude, pictureSerial, true, std::move(shifts.values), std::move(shifts.rowMoves) };
        shifts.values.resize(moving.size());
        shifts.rowMoves.assign(std::size_t(rows), 0);
        movingShifts(timeTerms(time), phases, amplitude, shifts.values.data());
        for (std::size_t row = 0; row < std::size_t(rows); ++row) {
            auto first = shifts.values.begin() + rowStart[row];
            auto last = shifts.values.begin() + rowStart[row + 1];
            shifts.rowMoves[row] = std::any_of(first, last, [](std::int16_t shift) { return shift != 0; });
        }
        return shifts;
    }

    // The shift of any cell at the given shifts. `cursor` (an index into `moving`, any value at
    // first) walks along the row while the cells asked for run left to right, as a drawn row's
    // do, instead of searching for each.
    int shiftWalking(const Shifts& shifts, std::size_t cell, std::size_t& cursor) const
    {
        auto row = cell / std::size_t(columns);
        std::size_t first = rowStart[row];
        std::size_t end = rowStart[row + 1];
        if (cursor < first || cursor > end || (cursor > first && moving[cursor - 1] >= cell))
            cursor = std::size_t(std::lower_bound(moving.begin() + std::ptrdiff_t(first), moving.begin() + std::ptrdiff_t(end),
                                     std::uint32_t(cell))
                - moving.begin());
        while (cursor < end && moving[cursor] < cell)
            ++cursor;
        return cursor < end && moving[cursor] == cell ? shifts.values[cursor] : 0;
    }

private:
    // Whether the cell shows the same bytes at every shift it can take: the texels as far as its
    // reach (and one more, for the rounding of a scaled sprite) either way are all its own.
    bool showsAlike(const Texture& picture, int cx, int cy, std::uint8_t strength, float amplitude) const
    {
        // The wave stays within 1, so a shift never exceeds the reach and a half.
        int reach = int(float(strength) / 255.0f * std::fabs(amplitude) + 1.5f) + 1;
        const std::uint8_t* row = picture.row(rows - 1 - cy);
        const std::uint8_t* own = row + cx * 4;
        for (int x = std::max(0, cx - reach); x <= std::min(columns - 1, cx + reach); ++x) {
            if (std::memcmp(row + x * 4, own, 4) != 0)
                return false;
        }
        return true;
    }

    // Lists the cells strong enough to move at the amplitude, and which show the difference in
    // the picture when there is one, when either changed; shifts worked out for other cells are
    // then forgotten.
    void findMoving(float amplitude, const Texture* picture)
    {
        int least = leastMovingStrength(amplitude);
        std::uint64_t pictureSerial = picture ? picture->serial() : 0;
        if (least == m_leastMoving && (!picture || sameBits(amplitude, m_movingAmplitude)) && pictureSerial == m_movingPicture)
            return;
        m_leastMoving = least;
        m_movingAmplitude = amplitude;
        m_movingPicture = pictureSerial;
        for (Shifts& shifts : m_shifts)
            shifts.known = false;
        moving.clear();
        phases.clear();
        rowStart.assign(1, 0);
        for (int cy = 0; cy < rows; ++cy) {
            for (int cx = 0; cx < columns; ++cx) {
                std::size_t i = std::size_t(cy) * std::size_t(columns) + std::size_t(cx);
                if (strength[i] == 0 || strength[i] < least || (picture && showsAlike(*picture, cx, cy, strength[i], amplitude)))
                    continue;
                moving.push_back(std::uint32_t(i));
                phases.push(phaseTerms(phaseAt(float(cx) + 0.5f, float(cy) + 0.5f)), strength[i]);
            }
            rowStart.push_back(std::uint32_t(moving.size()));
        }
    }

    std::array<Shifts, 2> m_shifts;
    std::size_t m_newest = 0;
    Settings m_settings;
    bool m_showsTexels = false;
    int m_leastMoving = -1;
    // What the moving cells were last listed for.
    float m_movingAmplitude = 0;
    std::uint64_t m_movingPicture = 0;
};

// Cells closer than this along a row are reported as one changed stretch.
constexpr int changeGap = 4;

// The stretches of each row whose shifts differ between two times, in the unit square. With
// `plainRows`, a row that starts or stops moving changes whole: the stage then draws it the other
// way, as the plain texture or through the effect, and the two may round a texel apart where the
// sprite is scaled. With the `picture` whose texels the cells show, a cell whose two shifts name
// texels of the same bytes shows the same and is left out: swaying foliage of one colour moves
// over itself.
void changedCells(const SwayTable& table, const SwayTable::Shifts& now, const SwayTable::Shifts& before, bool plainRows,
    const Texture* picture, std::vector<Rect>& changed)
{
    for (int row = 0; row < table.rows; ++row) {
        if (plainRows && now.rowMoves[std::size_t(row)] != before.rowMoves[std::size_t(row)]) {
            changed.push_back({ 0, row * double(table.texel[1]), 1, double(table.texel[1]) });
            continue;
        }
        std::uint32_t begin = table.rowStart[std::size_t(row)];
        std::uint32_t end = table.rowStart[std::size_t(row) + 1];
        // Most rows keep every shift from one frame to the next: one comparison of the whole row.
        if (std::memcmp(&now.values[begin], &before.values[begin], (end - begin) * sizeof now.values[0]) == 0)
            continue;
        int first = -1;
        int last = -1;
        auto flush = [&] {
            if (first < 0)
                return;
            changed.push_back({ first * double(table.texel[0]), row * double(table.texel[1]),
                (last - first + 1) * double(table.texel[0]), double(table.texel[1]) });
            first = -1;
        };
        const std::uint8_t* texels = picture ? picture->row(table.rows - 1 - row) : nullptr;
        for (std::uint32_t k = begin; k < end; ++k) {
            if (now.values[k] == before.values[k])
                continue;
            int column = int(table.moving[k] % std::uint32_t(table.columns));
            if (texels
                && std::memcmp(texels + std::clamp(column - now.values[k], 0, table.columns - 1) * 4,
                       texels + std::clamp(column - before.values[k], 0, table.columns - 1) * 4, 4)
                    == 0)
                continue;
            if (first >= 0 && column - last > changeGap)
                flush();
            if (first < 0)
                first = column;
            last = column;
        }
        flush();
    }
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
    auto strength = std::uint8_t(std::clamp(std::round(s * 255.0f), 0.0f, 255.0f));
    return shiftOf(waveAt(timeTerms(time), phaseTerms(phaseAt(px, py))), strength, amp);
}

std::shared_ptr<Effect> stepped(const std::shared_ptr<Effect>& inner, double perSecond)
{
    auto step = [perSecond](double time) { return std::floor(time * perSecond) / perSecond; };
    auto outer = std::make_shared<Effect>(*inner);
    outer->function = [function = inner->function, step](const EffectContext& context, std::span<const TexCoord> coords,
                          std::span<Pixel> out) {
        function({ step(context.time), context.texture, context.uniforms, context.attributes }, coords, out);
    };
    if (inner->showsTexture) {
        outer->showsTexture = [shows = inner->showsTexture, step](const EffectContext& context, float v) {
            return shows({ step(context.time), context.texture, context.uniforms, context.attributes }, v);
        };
    }
    if (inner->changes) {
        outer->changes = [changes = inner->changes, step](const EffectContext& context, double since, std::vector<Rect>& changed) {
            double now = step(context.time);
            double before = step(since);
            if (now != before)
                changes({ now, context.texture, context.uniforms, context.attributes }, before, changed);
        };
    }
    return outer;
}

std::shared_ptr<Effect> attach(SpriteNode& sprite, TexturePtr mask, float amp, std::optional<Size> texel, StillRows still)
{
    Vec2 cellSize = defaultTexel;
    if (texel)
        cellSize = { float(texel->width), float(texel->height) };
    else if (sprite.texture && !sprite.texture->empty())
        cellSize = { 1.0f / float(sprite.texture->width()), 1.0f / float(sprite.texture->height()) };
    if (!usableTexel(cellSize))
        cellSize = defaultTexel;

    auto table = std::make_shared<SwayTable>(mask, cellSize, still == StillRows::throughEffect);
    auto effect = std::make_shared<Effect>();
    effect->uniforms.set("u_mask", mask);
    effect->uniforms.set("u_amp", amp);
    effect->uniforms.set("u_texel", cellSize);
    effect->uniforms.set("u_tint", Vec4 { 0, 0, 0, 0 });
    effect->uniforms.set(pictureUniform, sprite.texture);
    // Shifted and tinted texels, each with its own alpha.
    effect->writesTexels = true;
    effect->function = [table](const EffectContext& context, std::span<const TexCoord> coords, std::span<Pixel> out) {
        if (coords.empty())
            return;
        const SwayTable::Settings& settings = table->settings(context.uniforms);
        const SwayTable::Shifts& shifts = table->at(context.time, settings);
        const PixelMath::Shade& shade = settings.shade;
        // Drawn one picture pixel per device pixel, the common case: whole texel indices along the row.
        const Texture* picture = settings.picture.get();
        std::size_t first = table->cell(coords.front().u, coords.front().v);
        std::size_t last = table->cell(coords.back().u, coords.back().v);
        if (picture && picture->width() == table->columns && picture->height() == table->rows
            && picture->width() == context.texture.width() && picture->height() == context.texture.height()
            && last - first + 1 == coords.size() && first / std::size_t(table->columns) == last / std::size_t(table->columns)) {
            int columns = table->columns;
            int cx = int(first % std::size_t(columns));
            int cy = int(first / std::size_t(columns));
            const std::uint8_t* row = picture->row(table->rows - 1 - cy);
            // The moving cells of the row, walked along with the columns.
            auto movingEnd = table->moving.begin() + table->rowStart[std::size_t(cy) + 1];
            auto next = std::lower_bound(table->moving.begin() + table->rowStart[std::size_t(cy)], movingEnd, std::uint32_t(first));
            auto moved = [&](std::size_t k) {
                int column = int(table->moving[k] % std::uint32_t(columns));
                return std::clamp(column - shifts.values[k], 0, columns - 1);
            };
            if (!shade.tinted) {
                // The row as it is, then the cells that moved. A clear texel shows nothing
                // whatever its colour bytes say.
                std::memcpy(out.data(), row + cx * 4, coords.size() * 4);
                for (; next != movingEnd && *next <= last; ++next) {
                    auto k = std::size_t(next - table->moving.begin());
                    if (shifts.values[k] != 0)
                        std::memcpy(&out[*next - first], row + moved(k) * 4, 4);
                }
                return;
            }
            for (std::size_t i = 0; i < coords.size(); ++i, ++cx) {
                int source = cx;
                if (next != movingEnd && *next == first + i) {
                    source = moved(std::size_t(next - table->moving.begin()));
                    ++next;
                }
                const std::uint8_t* texel = row + source * 4;
                // Most of a plane is clear sky or still ground: no arithmetic for those.
                if (texel[3] == 0)
                    out[i] = {};
                else
                    shade.apply(texel, &out[i].r);
            }
            return;
        }
        std::size_t cursor = 0;
        // Along one row of a scaled sprite, as the stage draws it: its row of cells and of
        // texels found once.
        const float v = coords.front().v;
        const std::uint8_t* texels = context.texture.rowAt(v);
        if (texels && std::all_of(coords.begin(), coords.end(), [v](const TexCoord& coord) { return coord.v == v; })) {
            std::size_t rowStart = std::size_t(table->rowOf(v)) * std::size_t(table->columns);
            for (std::size_t i = 0; i < coords.size(); ++i) {
                float u = coords[i].u;
                u -= float(table->shiftWalking(shifts, rowStart + std::size_t(table->columnOf(u)), cursor)) * table->texel[0];
                shade.apply(texels + std::ptrdiff_t(context.texture.columnAt(u)) * 4, &out[i].r);
            }
            return;
        }
        for (std::size_t i = 0; i < coords.size(); ++i) {
            float u = coords[i].u;
            float v = coords[i].v;
            u -= float(table->shiftWalking(shifts, table->cell(u, v), cursor)) * table->texel[0];
            Pixel texel = context.texture.sample(u, v);
            shade.apply(&texel.r, &out[i].r);
        }
    };
    if (still == StillRows::plain) {
        effect->showsTexture = [table](const EffectContext& context, float v) {
            const SwayTable::Settings& settings = table->settings(context.uniforms);
            const SwayTable::Shifts& shifts = table->at(context.time, settings);
            return !settings.shade.tinted && !shifts.rowMoves[std::size_t(table->rowOf(v))];
        };
    }
    // The stage asks twice for the same two times, for what to draw again and for what it keeps
    // of the effect's output: the last answer is kept.
    struct Answer {
        double time = 0;
        double since = 0;
        float amplitude = 0;
        bool plainRows = false;
        std::uint64_t picture = 0;
        bool known = false;
        std::vector<Rect> changed;
    };
    auto answer = std::make_shared<Answer>();
    effect->changes = [table, answer, still](const EffectContext& context, double since, std::vector<Rect>& changed) {
        const SwayTable::Settings& settings = table->settings(context.uniforms);
        bool plainRows = still == StillRows::plain && !settings.shade.tinted;
        const Texture* picture = table->shownPicture(settings);
        std::uint64_t pictureSerial = picture ? picture->serial() : 0;
        Answer& last = *answer;
        if (!last.known || !sameBits(last.time, context.time) || !sameBits(last.since, since)
            || !sameBits(last.amplitude, settings.amplitude) || last.plainRows != plainRows || last.picture != pictureSerial) {
            const SwayTable::Shifts& before = table->at(since, settings);
            const SwayTable::Shifts& now = table->at(context.time, settings);
            last.changed.clear();
            changedCells(*table, now, before, plainRows, picture, last.changed);
            last = { context.time, since, settings.amplitude, plainRows, pictureSerial, true, std::move(last.changed) };
        }
        changed.insert(changed.end(), last.changed.begin(), last.changed.end());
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
