#include "core/SideView/Scene/SwayTable.h"

#include "core/SideView/Scene/ChangedCellBoxes.h"
#include "platform/base/CpuFeatures.h"
#include "platform/stage/SameBits.h"
#include "platform/stage/TextureSampler.h"

#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <limits>

namespace dioravel::FoliageSway {

namespace {

constexpr float stillMask = 0.004f;
// A grid finer than this many cells a side is not a picture's pixels.
constexpr int maxGridSide = 16384;
constexpr float maxAmplitude = 256;
// Changed cells closer than this are reported in one box; cells that are texels of the picture,
// one art pixel each, closer than the wider gap: a box costs the stage far more than a few art
// pixels drawn again, though not than a few cells of a sprite drawn larger.
constexpr int changeGap = 4;
constexpr int texelChangeGap = 16;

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

// The first of the cells [k, end) whose shifts differ; end when none does. Eight at a time: from
// one step to the next most cells keep their shift.
std::uint32_t nextDifference(const std::int16_t* now, const std::int16_t* before, std::uint32_t k, std::uint32_t end)
{
    for (; k + 8 <= end; k += 8) {
        std::uint64_t a[2];
        std::uint64_t b[2];
        std::memcpy(a, now + k, sizeof a);
        std::memcpy(b, before + k, sizeof b);
        if (((a[0] ^ b[0]) | (a[1] ^ b[1])) != 0)
            break;
    }
    while (k < end && now[k] == before[k])
        ++k;
    return k;
}

constexpr auto copyTexel = [](const std::uint8_t* texel, std::uint8_t* pixel) { std::memcpy(pixel, texel, 4); };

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

}

SwayTable::SwayTable(const TexturePtr& mask, Vec2 cellSize, bool showsTexels)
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

const SwayTable::Settings& SwayTable::settings(const Uniforms& uniforms)
{
    if (m_settings.revision != uniforms.revision()) {
        auto tint = uniforms.get<Vec4>("u_tint");
        m_settings = { uniforms.revision(), amplitudeOf(uniforms), PixelMath::Shade({ tint[0], tint[1], tint[2], 1 }, tint[3], 255),
            uniforms.get<TexturePtr>(pictureUniform) };
    }
    return m_settings;
}

const Texture* SwayTable::shownPicture(const Settings& settings) const
{
    const Texture* picture = settings.picture.get();
    return m_showsTexels && picture && picture->width() == columns && picture->height() == rows ? picture : nullptr;
}

const SwayTable::Shifts& SwayTable::at(double time, const Settings& settings)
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
    shifts.rowMoves.assign(m_showsTexels ? 0 : std::size_t(rows), 0);
    movingShifts(timeTerms(time), phases, amplitude, shifts.values.data());
    // Only a table whose still rows are drawn plain asks which rows move.
    if (m_showsTexels)
        return shifts;
    for (std::size_t row = 0; row < std::size_t(rows); ++row) {
        auto first = shifts.values.begin() + rowStart[row];
        auto last = shifts.values.begin() + rowStart[row + 1];
        shifts.rowMoves[row] = std::any_of(first, last, [](std::int16_t shift) { return shift != 0; });
    }
    return shifts;
}

SwayTable::RowWalk::RowWalk(const SwayTable& table, const Shifts& shifts, float v)
    : m_table(table)
    , m_shifts(shifts)
{
    auto row = std::size_t(table.rowOf(v));
    m_rowStart = row * std::size_t(table.columns);
    m_first = table.rowStart[row];
    m_end = table.rowStart[row + 1];
    m_cursor = m_first;
}

void SwayTable::RowWalk::enter(float x)
{
    constexpr float beyond = std::numeric_limits<float>::infinity();
    const std::vector<std::uint32_t>& moving = m_table.moving;
    const std::vector<std::int16_t>& values = m_shifts.values;
    // As columnOf finds it from u.
    const int column = wholeIndex(x, m_table.columns);
    const int shift = m_table.shiftInRow(m_shifts, m_rowStart + std::size_t(column), m_first, m_end, m_cursor);
    // The cells to the right that share the shift go with this one: a still cell and a moving
    // one whose shift is 0 alike, so that a row is entered only where its shift changes.
    auto next = std::size_t(column) + 1;
    std::size_t k = m_cursor + (m_cursor < m_end && moving[m_cursor] == m_rowStart + std::size_t(column));
    if (shift == 0) {
        while (k < m_end && values[k] == 0)
            ++k;
        next = k < m_end ? moving[k] - m_rowStart : std::size_t(m_table.columns);
    } else {
        for (; k < m_end && moving[k] == m_rowStart + next && values[k] == shift; ++k)
            ++next;
    }
    m_cursor = k;
    // The clamped end columns hold every u beyond them.
    m_low = column == 0 ? -beyond : float(column);
    m_high = next >= std::size_t(m_table.columns) ? beyond : float(next);
    m_offset = float(shift) * m_table.texel[0];
}

void SwayTable::RowWalk::copy(std::span<const TexCoord> coords, const std::uint8_t* texels, int width, std::span<Pixel> out)
{
    const std::size_t done = CpuFeatures::hasAvx2() ? copyFours(coords, texels, width, out) : 0;
    draw(coords.subspan(done), texels, width, out.subspan(done), copyTexel);
}

[[gnu::target("avx2")]] std::size_t SwayTable::RowWalk::copyFours(std::span<const TexCoord> coords, const std::uint8_t* texels,
    int width, std::span<Pixel> out)
{
    const __m128 texel = _mm_set1_ps(m_table.texel[0]);
    const __m256i everyOther = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    const __m256d scale = _mm256_set1_pd(double(width)), one = _mm256_set1_pd(1), last = _mm256_set1_pd(double(width - 1));
    const auto* source = reinterpret_cast<const int*>(texels);
    __m128 low = _mm_set1_ps(m_low), high = _mm_set1_ps(m_high), offset = _mm_set1_ps(m_offset);
    std::size_t i = 0;
    while (i + 4 <= coords.size()) {
        const __m128 u = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(_mm256_loadu_ps(&coords[i].u), everyOther));
        const __m128 x = _mm_div_ps(u, texel);
        if (_mm_movemask_ps(_mm_and_ps(_mm_cmp_ps(x, low, _CMP_GE_OQ), _mm_cmp_ps(x, high, _CMP_LT_OQ))) != 0xf) {
            // A pixel passes into other cells: it goes alone, as draw takes it.
            draw(coords.subspan(i, 1), texels, width, out.subspan(i, 1), copyTexel);
            low = _mm_set1_ps(m_low);
            high = _mm_set1_ps(m_high);
            offset = _mm_set1_ps(m_offset);
            ++i;
            continue;
        }
        // As wholeIndex finds each: 0 below 1 or for what is not a number, the last from there on.
        __m256d at = _mm256_mul_pd(_mm256_cvtps_pd(_mm_sub_ps(u, offset)), scale);
        at = _mm256_blendv_pd(at, last, _mm256_cmp_pd(at, last, _CMP_GE_OQ));
        at = _mm256_and_pd(at, _mm256_cmp_pd(at, one, _CMP_GE_OQ));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&out[i]), _mm_i32gather_epi32(source, _mm256_cvttpd_epi32(at), 4));
        i += 4;
    }
    return i;
}

bool SwayTable::showsAlike(const Texture& picture, int cx, int cy, std::uint8_t strength, float amplitude) const
{
    // The wave stays within 1 (but for a few units in the last place of its sines), so a shift,
    // rounded half up, never exceeds the greatest move rounded so; the cell shows the texel its
    // shift names, with no rounding of a scaled sprite to allow for.
    int reach = int(float(strength) / 255.0f * std::fabs(amplitude) * 1.001f + 0.5f);
    const std::uint8_t* row = picture.row(rows - 1 - cy);
    const std::uint8_t* own = row + cx * 4;
    for (int x = std::max(0, cx - reach); x <= std::min(columns - 1, cx + reach); ++x) {
        if (std::memcmp(row + x * 4, own, 4) != 0)
            return false;
    }
    return true;
}

void SwayTable::findMoving(float amplitude, const Texture* picture)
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

void changedCells(const SwayTable& table, const SwayTable::Shifts& now, const SwayTable::Shifts& before, bool plainRows,
    const Texture* picture, std::vector<Rect>& changed)
{
    const std::int16_t* nowShifts = now.values.data();
    const std::int16_t* beforeShifts = before.values.data();
    const auto count = std::uint32_t(table.moving.size());
    ChangedCellBoxes boxes(table.columns, picture ? texelChangeGap : changeGap);
    // The row of the cells looked at, the end of its cells in `moving`.
    int row = 0;
    std::uint32_t rowEnd = 0;
    std::uint32_t rowCell = 0;
    const std::uint8_t* texels = nullptr;
    // Only the cells that changed, and so only the rows that hold one: a row whose shifts all
    // stay has no cell here, and it moves at both times or at neither.
    for (std::uint32_t k = nextDifference(nowShifts, beforeShifts, 0, count); k < count;
         k = nextDifference(nowShifts, beforeShifts, k + 1, count)) {
        if (k >= rowEnd) {
            while (table.rowStart[std::size_t(row) + 1] <= k)
                ++row;
            rowEnd = table.rowStart[std::size_t(row) + 1];
            if (plainRows && now.rowMoves[std::size_t(row)] != before.rowMoves[std::size_t(row)]) {
                boxes.addRow(row);
                k = rowEnd - 1;
                continue;
            }
            rowCell = std::uint32_t(row) * std::uint32_t(table.columns);
            texels = picture ? picture->row(table.rows - 1 - row) : nullptr;
        }
        int column = int(table.moving[k] - rowCell);
        if (texels
            && std::memcmp(texels + std::clamp(column - nowShifts[k], 0, table.columns - 1) * 4,
                   texels + std::clamp(column - beforeShifts[k], 0, table.columns - 1) * 4, 4)
                == 0)
            continue;
        boxes.add(column, row);
    }
    boxes.emit(table.texel[0], table.texel[1], changed);
}

}
