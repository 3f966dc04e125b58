// FoliageSway's effect: attached to a sprite, stepped in time, tinted with the sprite.
#include "core/SideView/Scene/FoliageSway.h"

#include "core/SideView/Scene/SwayTable.h"
#include "core/SideView/Scene/SwayWave.h"
#include "platform/base/CpuFeatures.h"
#include "platform/stage/PixelMath.h"
#include "platform/stage/SameBits.h"
#include "platform/stage/SpriteNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <vector>

namespace dioravel::FoliageSway {

namespace {

constexpr float tintEpsilon = 0.0001f;
constexpr Vec2 defaultTexel { 1.0f / 896, 1.0f / 512 };

bool usableTexel(Vec2 texel)
{
    return std::isfinite(texel[0]) && std::isfinite(texel[1]) && texel[0] > 0 && texel[1] > 0 && texel[0] <= 1
        && texel[1] <= 1;
}

// How many of the first coordinates, eight at a time, are all on the row v.
[[gnu::target("avx2")]] std::size_t onRowEights(std::span<const TexCoord> coords, float v)
{
    const __m256 row = _mm256_set1_ps(v);
    std::size_t i = 0;
    // Two loads hold the u, v pairs of eight coordinates. The comparison is ordered, so a NaN row
    // matches nothing.
    for (; i + 8 <= coords.size(); i += 8) {
        __m256 same = _mm256_and_ps(_mm256_cmp_ps(_mm256_loadu_ps(&coords[i].u), row, _CMP_EQ_OQ),
            _mm256_cmp_ps(_mm256_loadu_ps(&coords[i + 4].u), row, _CMP_EQ_OQ));
        // The odd lanes hold the v's.
        if ((_mm256_movemask_ps(same) & 0xaa) != 0xaa)
            break;
    }
    return i;
}

// Whether every coordinate is on the row v, as a drawn row's are.
bool onRow(std::span<const TexCoord> coords, float v)
{
    // The wide pass skips a prefix known to match; the plain pass takes the rest, and meets again
    // a mismatch that stopped the wide one. Of 19 matching coordinates, 16 go wide and 3 singly.
    const std::size_t checked = CpuFeatures::hasAvx2() ? onRowEights(coords, v) : 0;
    return std::all_of(coords.begin() + std::ptrdiff_t(checked), coords.end(), [v](const TexCoord& coord) { return coord.v == v; });
}

}

int shift(double time, float px, float py, float s, float amp)
{
    // The strength becomes a byte, like a value of the mask: 0.5 * 255 = 127.5 rounds to 128, and
    // strengths outside 0...1 are clamped.
    auto strength = std::uint8_t(std::clamp(std::round(s * 255.0f), 0.0f, 255.0f));
    return shiftOf(waveAt(timeTerms(time), phaseTerms(phaseAt(px, py))), strength, amp);
}

// Wraps copies of the inner callbacks so that they see the rounded time. A callback that the inner
// effect lacks stays absent in the copy. perSecond must not be zero, as the time is divided by it.
std::shared_ptr<Effect> stepped(const std::shared_ptr<Effect>& inner, double perSecond)
{
    // At 4 per second, 1.30 becomes floor(5.2) / 4 = 1.25.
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
            // Times within one step, such as 1.30 and 1.45 at 4 per second, have the same shifts,
            // so nothing is reported.
            if (now != before)
                changes({ now, context.texture, context.uniforms, context.attributes }, before, changed);
        };
    }
    return outer;
}

// The callbacks share one SwayTable, which lives as long as one of them does. They read amplitude,
// tint and picture through the uniforms at each call, so syncTint can change the tint and picture
// later without attaching again.
std::shared_ptr<Effect> attach(SpriteNode& sprite, TexturePtr mask, float amp, std::optional<Size> texel, StillRows still)
{
    Vec2 cellSize = defaultTexel;
    if (texel)
        cellSize = { float(texel->width), float(texel->height) };
    else if (sprite.texture() && !sprite.texture()->empty())
        cellSize = { 1.0f / float(sprite.texture()->width()), 1.0f / float(sprite.texture()->height()) };
    // A cell size with a side that is zero, negative, not finite or larger than the whole texture
    // is replaced on both sides by the default.
    if (!usableTexel(cellSize))
        cellSize = defaultTexel;

    auto table = std::make_shared<SwayTable>(mask, cellSize, still == StillRows::throughEffect);
    auto effect = std::make_shared<Effect>();
    effect->uniforms.set("u_mask", mask);
    effect->uniforms.set("u_amp", amp);
    effect->uniforms.set("u_texel", cellSize);
    // syncTint changes the tint and the picture only where the uniforms already exist, so both are
    // set before it is called.
    effect->uniforms.set("u_tint", Vec4 { 0, 0, 0, 0 });
    effect->uniforms.set(pictureUniform, sprite.texture());
    // Shifted and tinted texels, each with its own alpha.
    effect->writesTexels = true;
    // Draws a run in one of three ways: by whole texel indices when cells and texels match, by a
    // walk along one scaled row, or by a sample per pixel for the rest.
    effect->function = [table](const EffectContext& context, std::span<const TexCoord> coords, std::span<Pixel> out) {
        if (coords.empty())
            return;
        const SwayTable::Settings& settings = table->settings(context.uniforms);
        const SwayTable::Shifts& shifts = table->at(context.time, settings);
        const PixelMath::Shade& shade = settings.shade;
        // Drawn one picture pixel per device pixel, the common case: whole texel indices along the row.
        const Texture* picture = settings.picture.get();
        const bool texelPerCell = picture && picture->width() == table->columns && picture->height() == table->rows
            && picture->width() == context.texture.width() && picture->height() == context.texture.height();
        // The cells of the ends, looked for only where they may be texels.
        std::size_t first = texelPerCell ? table->cell(coords.front().u, coords.front().v) : 0;
        std::size_t last = texelPerCell ? table->cell(coords.back().u, coords.back().v) : 0;
        // The run must cover neighbouring cells of one row. With 100 columns, 20 coordinates from
        // cell 205 to 224 pass: 224 - 205 + 1 = 20, both in row 2. A run of several cells drawn
        // right to left fails, since the unsigned difference wraps.
        if (texelPerCell && last - first + 1 == coords.size() && first / std::size_t(table->columns) == last / std::size_t(table->columns)) {
            int columns = table->columns;
            int cx = int(first % std::size_t(columns));
            int cy = int(first / std::size_t(columns));
            // Cell rows and picture rows count in opposite directions: cell row 0 is the picture's
            // last row.
            const std::uint8_t* row = picture->row(table->rows - 1 - cy);
            // The moving cells of the row, walked along with the columns.
            auto movingEnd = table->moving.begin() + table->rowStart[std::size_t(cy) + 1];
            // `moving` ascends within the row, so the search finds the first moving cell at or
            // after the run's start. Its position in `moving` is also the index into
            // shifts.values.
            auto next = std::lower_bound(table->moving.begin() + table->rowStart[std::size_t(cy)], movingEnd, std::uint32_t(first));
            // The column to read from, held inside the picture: column 1 with a shift of 3 gives
            // -2, clamped to 0.
            auto moved = [&](std::size_t k) {
                int column = int(table->moving[k] % std::uint32_t(columns));
                return std::clamp(column - shifts.values[k], 0, columns - 1);
            };
            if (!shade.tinted) {
                // The row as it is, then the cells that moved. A clear texel shows nothing
                // whatever its colour bytes say.
                std::memcpy(out.data(), row + cx * 4, coords.size() * 4);
                // The moved texels are read from the picture and not from `out`, so overwriting
                // one cell does not disturb the next. A shift of 0 is already right from the row
                // copy.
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
        // Along one row of a scaled sprite, as the stage draws it: its row of cells and of
        // texels found once.
        const float v = coords.front().v;
        const std::uint8_t* texels = context.texture.rowAt(v);
        // One v stands for the whole run only if the coordinates share it exactly; otherwise, or
        // without a texel row for v, the pixels are sampled one by one below.
        if (texels && onRow(coords, v)) {
            SwayTable::RowWalk walk(*table, shifts, v);
            const int width = context.texture.width();
            if (shade.changesTexels())
                walk.draw(coords, texels, width, out, [&shade](const std::uint8_t* texel, std::uint8_t* pixel) { shade.apply(texel, pixel); });
            else
                walk.copy(coords, texels, width, out);
            return;
        }
        std::size_t cursor = 0;
        for (std::size_t i = 0; i < coords.size(); ++i) {
            float u = coords[i].u;
            float v = coords[i].v;
            // The cell is looked up before u moves, as the shift belongs to the cell drawn and not
            // to the one it reads from. A shift of 2 with texels of 1/896 moves u by 2/896.
            u -= float(table->shiftWalking(shifts, table->cell(u, v), cursor)) * table->texel[0];
            Pixel texel = context.texture.sample(u, v);
            shade.apply(&texel.r, &out[i].r);
        }
    };
    if (still == StillRows::plain) {
        // A row goes to the plain texture only while there is no tint and none of its cells move;
        // with a tint even still rows need the effect.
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
    // Shared, so that a copy of the callback, as stepped makes, answers from the same kept result.
    auto answer = std::make_shared<Answer>();
    effect->changes = [table, answer, still](const EffectContext& context, double since, std::vector<Rect>& changed) {
        const SwayTable::Settings& settings = table->settings(context.uniforms);
        bool plainRows = still == StillRows::plain && !settings.shade.tinted;
        const Texture* picture = table->shownPicture(settings);
        std::uint64_t pictureSerial = picture ? picture->serial() : 0;
        Answer& last = *answer;
        if (!last.known || !sameBits(last.time, context.time) || !sameBits(last.since, since)
            || !sameBits(last.amplitude, settings.amplitude) || last.plainRows != plainRows || last.picture != pictureSerial) {
            // Both references are in use at once below, so the table must hold the shifts of two
            // times together.
            const SwayTable::Shifts& before = table->at(since, settings);
            const SwayTable::Shifts& now = table->at(context.time, settings);
            last.changed.clear();
            changedCells(*table, now, before, plainRows, picture, last.changed);
            last = { context.time, since, settings.amplitude, plainRows, pictureSerial, true, std::move(last.changed) };
        }
        changed.insert(changed.end(), last.changed.begin(), last.changed.end());
    };
    sprite.setEffect(effect);
    syncTint(sprite);
    return effect;
}

void syncTint(SpriteNode& sprite)
{
    if (!sprite.effect())
        return;
    Uniforms& uniforms = sprite.effect()->uniforms;
    if (uniforms.find(pictureUniform) && uniforms.get<TexturePtr>(pictureUniform) != sprite.texture())
        uniforms.set(pictureUniform, sprite.texture());
    const UniformValue* held = uniforms.find("u_tint");
    const Vec4* current = held ? std::get_if<Vec4>(held) : nullptr;
    if (!current)
        return;
    auto factor = float(sprite.colorBlendFactor());
    if (factor > tintEpsilon) {
        Vec4 wanted { float(sprite.color().red), float(sprite.color().green), float(sprite.color().blue), factor };
        if (wanted != *current)
            uniforms.set("u_tint", wanted);
    } else if ((*current)[3] != 0) {
        // Written once when the tint goes; a tint whose factor is already 0 is left as it is.
        uniforms.set("u_tint", Vec4 { 0, 0, 0, 0 });
    }
}

}
