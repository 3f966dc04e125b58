#include "core/HalfWorld/PostEffect/PostFXShader.h"

#include "core/HalfWorld/PostEffect/PostFXShaderMath.h"
#include "platform/runloop/ParallelRows.h"
#include "platform/runloop/WorkerPool.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace dioravel::PostFX {

using namespace ShaderMath;

namespace {

// How far the farthest blur or bloom sample is, in columns or rows: the margin on each side of
// the copied planes, and how far a changed pixel changes its neighbours' kept terms.
constexpr int reach = 5;
constexpr int pad = reach;
constexpr int blurSum = 13 * 255;
constexpr int rowsPerBand = 8;
// The share of the art's tiles made again above which a frame is shaded on the pool.
constexpr double spreadShare = 0.5;
constexpr int maxTiles = 64;

// One value-noise layer of the effect, sampled at w / scale + offset: its lattice hashes for the
// frame, and each column's cell and weight.
struct NoiseLayer {
    float scale = 1;
    float offsetX = 0;
    float offsetY = 0;
    int firstX = 0;
    int firstY = 0;
    int columns = 0;
    std::vector<float> hashes; // rows of `columns` values from (firstX, firstY)
    std::vector<int> cell; // per art column, relative to firstX
    std::vector<float> weight;
    // Where each run of columns in one lattice cell starts, and the width.
    std::vector<int> runs;

    void prepare(float scale_, float offX, float offY, int width, int height, Vec2 cam)
    {
        scale = scale_;
        offsetX = offX;
        offsetY = offY;
        cell.resize(std::size_t(width));
        weight.resize(std::size_t(width));
        float lowX = std::floor(cam[0] / scale + offsetX);
        float highX = std::floor((float(width - 1) + cam[0]) / scale + offsetX);
        float lowY = std::floor(cam[1] / scale + offsetY);
        float highY = std::floor((float(height - 1) + cam[1]) / scale + offsetY);
        firstX = int(lowX);
        firstY = int(lowY);
        columns = int(highX) - firstX + 2;
        int rows = int(highY) - firstY + 2;
        for (int x = 0; x < width; ++x) {
            float p = (float(x) + cam[0]) / scale + offsetX;
            float whole = std::floor(p);
            cell[std::size_t(x)] = int(whole) - firstX;
            weight[std::size_t(x)] = smoothFraction(p - whole);
        }
        runs.clear();
        for (int x = 0; x < width; ++x)
            if (x == 0 || cell[std::size_t(x)] != cell[std::size_t(x) - 1])
                runs.push_back(x);
        runs.push_back(width);
        hashes.resize(std::size_t(columns) * std::size_t(rows));
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i)
                hashes[std::size_t(j) * std::size_t(columns) + std::size_t(i)] = hash2(float(firstX + i), float(firstY + j));
    }

    // The row's lattice values blended in y, ready for the columns to blend in x.
    [[gnu::always_inline]] void rowValues(float wy, std::vector<float>& out) const
    {
        float p = wy / scale + offsetY;
        float whole = std::floor(p);
        int j = std::clamp(int(whole) - firstY, 0, int(hashes.size() / std::size_t(columns)) - 2);
        float f = smoothFraction(p - whole);
        out.resize(std::size_t(columns));
        const float* low = hashes.data() + std::size_t(j) * std::size_t(columns);
        const float* high = low + columns;
        for (int i = 0; i < columns; ++i)
            out[std::size_t(i)] = mix(low[i], high[i], f);
    }

    // out = the layer's values times amount, or out += them when adding.
    [[gnu::always_inline]] void row(const std::vector<float>& values, float amount, float* __restrict out, bool adding) const
    {
        const float* __restrict w = weight.data();
        for (std::size_t run = 0; run + 1 < runs.size(); ++run) {
            int begin = runs[run], end = runs[run + 1];
            float low = values[std::size_t(cell[std::size_t(begin)])];
            float high = values[std::size_t(cell[std::size_t(begin)]) + 1];
            if (adding)
                for (int x = begin; x < end; ++x)
                    out[x] += mix(low, high, w[x]) * amount;
            else
                for (int x = begin; x < end; ++x)
                    out[x] = mix(low, high, w[x]) * amount;
        }
    }
};

// Wider vectors where the processor has them; the same operations in the same order either way.
[[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]] void sumRing(const float* const* tap, const float* weight, float* __restrict glow, int width)
{
    const float* __restrict t0 = tap[0];
    const float* __restrict t1 = tap[1];
    const float* __restrict t2 = tap[2];
    const float* __restrict t3 = tap[3];
    const float* __restrict t4 = tap[4];
    const float* __restrict t5 = tap[5];
    const float* __restrict t6 = tap[6];
    const float* __restrict t7 = tap[7];
    const float* __restrict t8 = tap[8];
    const float* __restrict t9 = tap[9];
    const float* __restrict t10 = tap[10];
    const float* __restrict t11 = tap[11];
    const float* __restrict t12 = tap[12];
    const float* __restrict t13 = tap[13];
    const float* __restrict t14 = tap[14];
    const float* __restrict t15 = tap[15];
    const float inner = weight[0], outer = weight[8];
    for (int x = 0; x < width; ++x) {
        float sum = 0;
        sum += t0[x] * inner;
        sum += t1[x] * inner;
        sum += t2[x] * inner;
        sum += t3[x] * inner;
        sum += t4[x] * inner;
        sum += t5[x] * inner;
        sum += t6[x] * inner;
        sum += t7[x] * inner;
        sum += t8[x] * outer;
        sum += t9[x] * outer;
        sum += t10[x] * outer;
        sum += t11[x] * outer;
        sum += t12[x] * outer;
        sum += t13[x] * outer;
        sum += t14[x] * outer;
        sum += t15[x] * outer;
        glow[x] = sum;
    }
}

// Calls f(low, high) with the columns of each run of neighbouring tiles in a row's set.
template <class F>
void forEachRun(std::uint64_t tiles, int tileWidth, int width, F f)
{
    while (tiles != 0) {
        int first = std::countr_zero(tiles);
        int end = first + std::countr_one(tiles >> first);
        f(first * tileWidth, std::min(width, end * tileWidth));
        tiles = end >= maxTiles ? 0 : tiles >> end << end;
    }
}

struct RowScratch {
    std::array<std::vector<float>, 3> glow;
    std::array<std::vector<int>, 3> sum;
    std::vector<float> emissive;
    std::vector<float> darken;
    std::vector<float> lifted;
    std::vector<float> fogNoise;
    std::vector<float> shine;
    std::vector<float> lattice;
    // Stands for the fog and shafts of a row that has none.
    std::vector<float> zeros;

    void resize(int width)
    {
        auto size = std::size_t(width);
        if (zeros.size() == size)
            return;
        zeros.assign(size, 0.0f);
        for (int k = 0; k < 3; ++k) {
            glow[std::size_t(k)].resize(size);
            sum[std::size_t(k)].resize(size);
        }
        emissive.resize(size);
        darken.resize(size);
        lifted.resize(size);
        fogNoise.resize(size);
        shine.resize(size);
    }
};

// An RGBA pixel read or written whole: red in the low byte.
using Packed [[gnu::may_alias]] = std::uint32_t;
static_assert(std::endian::native == std::endian::little);

// Pointers to one row of what a pixel keeps while the art around it stays the same: its graded
// colour before the dapple, the factor its grade is scaled by (the sun falloff, what a light
// keeps of its own colour, the haze's complement and the vignette), the colour added to it (that
// light's own colour and the bloom, then the haze), and what is left of any colour added after
// the grade (the haze's complement and the vignette).
struct KeptRow {
    float* graded[3];
    float* scale;
    float* added[3];
    float* clearDark;
};

// The grade from the dapple on: tone, saturation, black point and cap, then the kept terms, fog
// and shafts, written as premultiplied pixels, in one loop the compiler can vectorise. With
// D = (1 - haze) x darken and E = haze colour x haze x darken, the steps after the grade,
// mix(mix(s, fog, F) + shafts, haze, haze) x darken, are (s D + E)(1 - F) + F (fog D + E)
// + shafts D; s D + E is kept. The grade's steps are regrouped the same way (a product or sum
// moved by one rounding at most, far below a level).
struct Finish {
    const ShaderInputs& in;
    int width;
    float hazeAt;

    // Wider vectors where the processor has them. Clang clones no template, so the clone picks
    // the fog's loop and both loops are inlined into it.
    [[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]] void run(bool fogOn, const KeptRow& kept,
        const float* __restrict lifted, const float* __restrict fogAmount, const float* __restrict shine,
        const float* __restrict vignetteRow, const Packed* __restrict source, Packed* __restrict target) const
    {
        if (fogOn)
            row<true>(kept, lifted, fogAmount, shine, vignetteRow, source, target);
        else
            row<false>(kept, lifted, fogAmount, shine, vignetteRow, source, target);
    }

    template <bool fogOn>
    [[gnu::always_inline]] void row(const KeptRow& kept, const float* __restrict lifted,
        const float* __restrict fogAmount, const float* __restrict shine, const float* __restrict vignetteRow,
        const Packed* __restrict source, Packed* __restrict target) const
    {
        const float* __restrict gradedR = kept.graded[0];
        const float* __restrict gradedG = kept.graded[1];
        const float* __restrict gradedB = kept.graded[2];
        const float* __restrict scale = kept.scale;
        const float* __restrict addedR = kept.added[0];
        const float* __restrict addedG = kept.added[1];
        const float* __restrict addedB = kept.added[2];
        const float* __restrict clearDark = kept.clearDark;
        const int n = width;
        const float contrast = in.grade[1], saturation = in.grade[2];
        const float offset = 0.5f - 0.5f * contrast;
        const float aboveCut = 1 / (1 - in.focus[3]);
        const float kept1 = saturation * aboveCut, greyShare = (1 - saturation) * aboveCut, cut = in.focus[3] * aboveCut;
        const float saturationCap = in.extra[0];
        constexpr float toneSpan = 1 / (0.85f - 0.08f);
        const float shadowR = in.shadowTint[0], shadowG = in.shadowTint[1], shadowB = in.shadowTint[2];
        const float spanR = in.highTint[0] - shadowR, spanG = in.highTint[1] - shadowG, spanB = in.highTint[2] - shadowB;
        const float liftR = in.lift[0], liftG = in.lift[1], liftB = in.lift[2];
        const float vignette = in.grade[3];
        const float fogR = in.fogColour[0], fogG = in.fogColour[1], fogB = in.fogColour[2];
        const float hazeR = in.haze[0] * hazeAt, hazeG = in.haze[1] * hazeAt, hazeB = in.haze[2] * hazeAt;
        const float shaftR = in.shafts[0], shaftG = in.shafts[1], shaftB = in.shafts[2];
        for (int x = 0; x < n; ++x) {
            float k = lifted[x] * contrast;
            float cr = gradedR[x] * k + offset;
            float cg = gradedG[x] * k + offset;
            float cb = gradedB[x] * k + offset;
            float l = std::min(std::max(lum(cr, cg, cb), 0.0f), 1.0f);
            float toneT = std::min(std::max((l - 0.08f) * toneSpan, 0.0f), 1.0f);
            float toneAt = toneT * toneT * (3 - 2 * toneT);
            float dark = 1 - l;
            cr = cr * (shadowR + spanR * toneAt) + liftR * dark;
            cg = cg * (shadowG + spanG * toneAt) + liftG * dark;
            cb = cb * (shadowB + spanB * toneAt) + liftB * dark;
            // Saturation, then the black point: max(mix(grey, c, s) - cut, 0) / (1 - cut).
            float base = lum(cr, cg, cb) * greyShare - cut;
            cr = std::max(cr * kept1 + base, 0.0f);
            cg = std::max(cg * kept1 + base, 0.0f);
            cb = std::max(cb * kept1 + base, 0.0f);
            // Saturation (mx - mn) / mx over the cap, asked without dividing; mix(grey, c, 1) is
            // c exactly, so pixels under the cap pass unchanged.
            float mx = std::max(std::max(cr, cg), cb);
            float mn = std::min(std::min(cr, cg), cb);
            float spread = mx - mn;
            bool over = mx > 0.001f && spread > saturationCap * mx;
            float keep = over ? saturationCap * mx / std::max(spread, 1e-30f) : 1.0f;
            float grey = lum(cr, cg, cb);
            cr = mix(grey, cr, keep) * scale[x] + addedR[x];
            cg = mix(grey, cg, keep) * scale[x] + addedG[x];
            cb = mix(grey, cb, keep) * scale[x] + addedB[x];
            if constexpr (fogOn) {
                float f = fogAmount[x], darken = 1 - vignette * vignetteRow[x];
                cr = cr * (1 - f) + f * (fogR * clearDark[x] + hazeR * darken);
                cg = cg * (1 - f) + f * (fogG * clearDark[x] + hazeG * darken);
                cb = cb * (1 - f) + f * (fogB * clearDark[x] + hazeB * darken);
            }
            float shafts = shine[x] * clearDark[x];
            cr += shaftR * shafts;
            cg += shaftG * shafts;
            cb += shaftB * shafts;
            Packed pixel = source[x];
            float alpha = float(pixel >> 24);
            // Through a signed conversion, which every vector set has; the value is 0...255.5.
            auto level = [alpha](float c) { return std::uint32_t(std::int32_t(std::min(std::max(c, 0.0f), 1.0f) * alpha + 0.5f)); };
            target[x] = level(cr) | level(cg) << 8 | level(cb) << 16 | (pixel & 0xff000000u);
        }
    }
};

// The inputs the kept terms depend on: all but the camera, which only moves the noise.
ShaderInputs withoutCamera(ShaderInputs inputs)
{
    inputs.cam = {};
    return inputs;
}

}

struct Shader::Frame {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<float> vignette; // amount per pixel for this size
    // The art last shaded and the inputs it was shaded with; none until the first frame.
    std::vector<std::uint8_t> previous;
    std::optional<ShaderInputs> previousInputs;
    // Each row's tiles of columns that changed since the last frame, and those with a change in
    // the rows within reach, one bit a tile.
    int tileWidth = 1;
    std::uint64_t allTiles = 0;
    std::vector<std::uint64_t> changed, stale;
    std::array<std::vector<std::uint8_t>, 3> planes; // rows from the top, columns padded
    std::array<std::vector<float>, 3> excess;
    std::vector<std::uint8_t> rowBlooms;
    std::vector<float> noExcess;
    std::array<std::vector<float>, 3> graded; // kept terms, rows from the top
    std::vector<float> scale;
    std::array<std::vector<float>, 3> added;
    std::vector<float> clearDark;
    std::vector<float> grade; // by the sum of 13 channel bytes
    std::array<float, 5> liftSeries {}; // binomial coefficients of gamma, from the first
    NoiseLayer dappleWide, dappleFine, fogWide, fogFine;
    // Shafts: the sine of a column's and a row's share of the band angle, and the noise along them.
    std::vector<float> shaftSin, shaftCos;
    std::vector<float> shaftLattice;
    int shaftFirst = 0;
    float shaftWeightY = 0;

    void resize(int w, int h)
    {
        if (w == width && h == height)
            return;
        width = w;
        height = h;
        stride = w + 2 * pad;
        auto pixels = std::size_t(w) * std::size_t(h);
        vignette.resize(pixels);
        float aspect = float(w) / float(h);
        for (int row = 0; row < h; ++row) {
            float v = (float(h - 1 - row) + 0.5f) / float(h);
            for (int x = 0; x < w; ++x)
                vignette[std::size_t(row) * std::size_t(w) + std::size_t(x)] = vignetteAmount((float(x) + 0.5f) / float(w), v, aspect);
        }
        previous.resize(pixels * 4);
        previousInputs.reset();
        tileWidth = (w + maxTiles - 1) / maxTiles;
        int tiles = (w + tileWidth - 1) / tileWidth;
        allTiles = tiles == maxTiles ? ~std::uint64_t(0) : (std::uint64_t(1) << tiles) - 1;
        changed.resize(std::size_t(h));
        stale.resize(std::size_t(h));
        for (int k = 0; k < 3; ++k) {
            planes[std::size_t(k)].resize(std::size_t(stride) * std::size_t(h));
            excess[std::size_t(k)].resize(std::size_t(stride) * std::size_t(h));
            graded[std::size_t(k)].resize(pixels);
            added[std::size_t(k)].resize(pixels);
        }
        scale.resize(pixels);
        clearDark.resize(pixels);
        rowBlooms.resize(std::size_t(h));
        noExcess.assign(std::size_t(stride), 0.0f);
        shaftSin.resize(std::size_t(w));
        shaftCos.resize(std::size_t(w));
    }

    // The tiles changed in a row: those whose bytes differ from the last frame's.
    std::uint64_t changedTiles(const std::uint8_t* now, const std::uint8_t* was) const
    {
        std::uint64_t tiles = 0;
        for (int x = 0, tile = 0; x < width; x += tileWidth, ++tile) {
            std::size_t bytes = std::size_t(std::min(tileWidth, width - x)) * 4;
            if (std::memcmp(now + std::size_t(x) * 4, was + std::size_t(x) * 4, bytes) != 0)
                tiles |= std::uint64_t(1) << tile;
        }
        return tiles;
    }

    // Columns [low, high) of a row of the art into the colour planes, with the margins when
    // they are at an edge, and what each gives to its neighbours' bloom.
    void copyColumns(int row, const std::uint8_t* art, int low, int high, float bloomThreshold)
    {
        std::size_t at = std::size_t(row) * std::size_t(stride);
        std::uint8_t* r = planes[0].data() + at + pad;
        std::uint8_t* g = planes[1].data() + at + pad;
        std::uint8_t* b = planes[2].data() + at + pad;
        for (int x = low; x < high; ++x) {
            r[x] = art[x * 4];
            g[x] = art[x * 4 + 1];
            b[x] = art[x * 4 + 2];
        }
        int from = low, to = high;
        for (int k = 0; k < 3; ++k) {
            std::uint8_t* plane = planes[std::size_t(k)].data() + at + pad;
            if (low == 0) {
                std::fill(plane - pad, plane, plane[0]);
                from = -pad;
            }
            if (high == width) {
                std::fill(plane + width, plane + width + pad, plane[width - 1]);
                to = width + pad;
            }
        }
        for (int k = 0; k < 3; ++k) {
            const std::uint8_t* plane = planes[std::size_t(k)].data() + at + pad;
            float* spill = excess[std::size_t(k)].data() + at + pad;
            for (int x = from; x < to; ++x)
                spill[x] = std::max(float(plane[x]) / 255.0f - bloomThreshold, 0.0f);
        }
    }

    // Tiles with a change in the rows within reach; their columns widened by the reach on each
    // side are those whose kept terms read a changed pixel. Returns their share of all tiles.
    double markStale()
    {
        std::size_t count = 0;
        for (int row = 0; row < height; ++row) {
            std::uint64_t tiles = 0;
            for (int r = std::max(0, row - reach); r <= std::min(height - 1, row + reach); ++r)
                tiles |= changed[std::size_t(r)];
            stale[std::size_t(row)] = tiles;
            count += std::size_t(std::popcount(tiles));
        }
        return double(count) / (double(std::popcount(allTiles)) * double(height));
    }

    // What changes with time in a row: the dapple's brightness factor, and the fog and shaft
    // amounts when asked for (a row of zeros stands for them when they are off).
    [[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]] void timeTerms(const ShaderInputs& in, float t, int row,
        std::vector<float>& lattice, float* __restrict lifted, float* __restrict fogAmount, float* __restrict shine) const
    {
        const int py = height - 1 - row;
        const float v = (float(py) + 0.5f) / float(height);
        const float wy = float(py) + in.cam[1];
        const float dapple = in.fx[2], fog = in.extra[1];
        // The dapple's brightness factor, (1 + e) ^ gamma by its binomial series: |e| is at
        // most the dapple strength, so the terms past the fifth are far below a level.
        dappleWide.rowValues(wy, lattice);
        dappleWide.row(lattice, 0.65f, lifted, false);
        dappleFine.rowValues(wy, lattice);
        dappleFine.row(lattice, 0.35f, lifted, true);
        const auto& lift = liftSeries;
        const float twiceDapple = 2 * dapple;
        for (int x = 0; x < width; ++x) {
            float e = (lifted[x] - 0.5f) * twiceDapple;
            lifted[x] = 1 + e * (lift[0] + e * (lift[1] + e * (lift[2] + e * (lift[3] + e * lift[4]))));
        }

        if (fogAmount) {
            fogWide.rowValues(wy, lattice);
            fogWide.row(lattice, 0.6f, fogAmount, false);
            fogFine.rowValues(wy, lattice);
            fogFine.row(lattice, 0.4f, fogAmount, true);
            float rowFog = 0.55f + 0.45f * (1 - v);
            for (int x = 0; x < width; ++x)
                fogAmount[x] = std::clamp(fog * smoothstep(0.3f, 0.75f, fogAmount[x]) * rowFog, 0.0f, 0.85f);
        }
        if (shine) {
            const double rowAngle = -(double(wy) * 0.9 * 0.045) + 0.12 * double(t);
            const float rowSin = float(std::sin(rowAngle));
            const float rowCos = float(std::cos(rowAngle));
            const float shaftRow = in.shafts[3] * (0.4f + 0.6f * v);
            const float* __restrict columnSin = shaftSin.data();
            const float* __restrict columnCos = shaftCos.data();
            for (int x = 0; x < width; ++x) {
                float sh = (columnSin[x] * rowCos + columnCos[x] * rowSin) * 0.5f + 0.5f;
                shine[x] = sh * sh * sh * sh * sh * shaftRow;
            }
            // The band noise changes cell about every hundred columns: runs of one cell.
            const float camX = in.cam[0];
            const float rowPart = wy * 0.016f;
            auto along = [&](int x) { return (float(x) + camX) * 0.01f + rowPart; };
            for (int x = 0; x < width;) {
                float whole = std::floor(along(x));
                // The next cell starts near where the band coordinate reaches whole + 1.
                int end = std::clamp(int(std::ceil(((whole + 1) - rowPart) / 0.01f - camX)), x + 1, width);
                while (end > x + 1 && std::floor(along(end - 1)) != whole)
                    --end;
                while (end < width && std::floor(along(end)) == whole)
                    ++end;
                std::size_t i = std::size_t(int(whole) - shaftFirst);
                const float lowLattice = shaftLattice[i], highLattice = shaftLattice[i + 1];
                for (int k = x; k < end; ++k)
                    shine[k] *= 0.55f + 0.45f * mix(lowLattice, highLattice, smoothFraction(along(k) - whole));
                x = end;
            }
        }
    }

    KeptRow keptRow(int row, int x)
    {
        std::size_t at = std::size_t(row) * std::size_t(width) + std::size_t(x);
        return { { graded[0].data() + at, graded[1].data() + at, graded[2].data() + at }, scale.data() + at,
            { added[0].data() + at, added[1].data() + at, added[2].data() + at }, clearDark.data() + at };
    }
};

Shader::Shader() : m_frame(std::make_unique<Frame>()) { }
Shader::~Shader() = default;

void Shader::shade(const ShaderInputs& in, double time, const Image& source, Image& target, WorkerPool& pool)
{
    target.width = source.width;
    target.height = source.height;
    target.pixels.resize(source.pixels.size());
    if (source.empty())
        return;
    Frame& frame = *m_frame;
    frame.resize(source.width, source.height);
    const int width = source.width;
    const int height = source.height;
    const int stride = frame.stride;
    const float t = float(time);
    // Named one by one rather than bound as a structure: the row lambdas below capture them.
    const float exposure = in.grade[0];
    const float bloomThreshold = in.fx[1], blur = in.fx[3];
    const float focusY = in.focus[0], focusBand = in.focus[1], gamma = in.focus[2];
    const float fog = in.extra[1], falloff = in.extra[2], side = in.extra[3];
    const float glowScale = in.fx[0] / 12.8f;
    const bool fogOn = fog > 0;
    const bool shaftsOn = in.shafts[3] != 0;
    const bool emissiveOn = exposure <= 0.9f;
    const bool fresh = frame.previousInputs != withoutCamera(in);
    frame.previousInputs = withoutCamera(in);

    if (fresh) {
        frame.grade.resize(blurSum + 1);
        for (int k = 0; k <= blurSum; ++k)
            frame.grade[std::size_t(k)] = std::pow(std::max(float(k) / float(blurSum) * exposure, 0.0f), gamma);
        double coefficient = 1;
        for (int k = 0; k < 5; ++k) {
            coefficient *= (double(gamma) - k) / (k + 1);
            frame.liftSeries[std::size_t(k)] = float(coefficient);
        }
    }
    frame.dappleWide.prepare(46, 0.02f * t, 0.013f * t, width, height, in.cam);
    frame.dappleFine.prepare(17, -(0.03f * t), 0, width, height, in.cam);
    if (fogOn) {
        frame.fogWide.prepare(52, 0.03f * t, 0.008f * t, width, height, in.cam);
        frame.fogFine.prepare(19, -(0.05f * t), 0.02f * t, width, height, in.cam);
    }
    if (shaftsOn) {
        for (int x = 0; x < width; ++x) {
            double angle = (double(x) + in.cam[0]) * 0.55 * 0.045;
            frame.shaftSin[std::size_t(x)] = float(std::sin(angle));
            frame.shaftCos[std::size_t(x)] = float(std::cos(angle));
        }
        float corners[4];
        int n = 0;
        for (float wx : { in.cam[0], float(width - 1) + in.cam[0] })
            for (float wy : { in.cam[1], float(height - 1) + in.cam[1] })
                corners[n++] = wx * 0.01f + wy * 0.016f;
        int low = int(std::floor(*std::min_element(corners, corners + 4))) - 1;
        int high = int(std::floor(*std::max_element(corners, corners + 4))) + 2;
        float py = 0.05f * t;
        float iy = std::floor(py);
        frame.shaftWeightY = smoothFraction(py - iy);
        frame.shaftFirst = low;
        frame.shaftLattice.resize(std::size_t(high - low + 1));
        for (int k = low; k <= high; ++k)
            frame.shaftLattice[std::size_t(k - low)] = mix(hash2(float(k), iy), hash2(float(k), iy + 1), frame.shaftWeightY);
    }

    // The rows that changed since the last frame, copied into colour planes with clamped margins,
    // with what each pixel gives to its neighbours' bloom.
    // Comparing rows costs little, and most frames change few rows: those run on this thread.
    parallelRows(pool, height, fresh ? rowsPerBand * 4 : height, [&, w = width, st = stride](int begin, int end) {
        const int width = w, stride = st;
        const std::size_t rowBytes = std::size_t(width) * 4;
        for (int row = begin; row < end; ++row) {
            const std::uint8_t* in8 = source.pixel(0, row);
            std::uint8_t* was = frame.previous.data() + std::size_t(row) * rowBytes;
            std::uint64_t tiles = fresh ? frame.allTiles : frame.changedTiles(in8, was);
            frame.changed[std::size_t(row)] = tiles;
            if (tiles == 0)
                continue;
            std::memcpy(was, in8, rowBytes);
            forEachRun(tiles, frame.tileWidth, width, [&](int low, int high) { frame.copyColumns(row, in8, low, high, bloomThreshold); });
            std::uint8_t brightest = 0;
            for (int k = 0; k < 3; ++k) {
                const std::uint8_t* plane = frame.planes[std::size_t(k)].data() + std::size_t(row) * std::size_t(stride);
                brightest = std::max(brightest, *std::max_element(plane, plane + stride));
            }
            bool blooms = float(brightest) / 255.0f - bloomThreshold > 0;
            frame.rowBlooms[std::size_t(row)] = blooms;
        }
    });
    double staleShare = frame.markStale();

    int ringDx[ringSamples], ringDy[ringSamples];
    float ringWeight[ringSamples];
    for (int i = 0; i < ringSamples; ++i)
        ringOffset(i, ringDx[i], ringDy[i], ringWeight[i]);

    // One thread costs the least time in all; when much of the art changed (a new look, the view
    // moved) the rows are spread over the pool to keep the frame short. The sizes are copied in:
    // a byte store could otherwise alias them and stop the loops from being vectorised.
    parallelRows(pool, height, staleShare > spreadShare ? rowsPerBand : height, [&, w = width, h = height, st = stride](int begin, int end) {
        const int width = w, height = h, stride = st;
        // Each thread keeps its rows' scratch from frame to frame.
        thread_local RowScratch scratch;
        scratch.resize(width);
        for (int row = begin; row < end; ++row) {
            const int py = height - 1 - row;
            const float v = (float(py) + 0.5f) / float(height);
            auto planeRow = [&](int k, int dy) {
                int r = std::clamp(row - dy, 0, height - 1);
                return frame.planes[std::size_t(k)].data() + std::size_t(r) * std::size_t(stride) + pad;
            };

            // The kept terms of the stale columns [low, low + n).
            auto keepTerms = [&](int low, int n) {
                // Colour sums of 13 samples: the pixel itself 13 times inside the sharp band.
                float band = blurBand(v, focusY, focusBand);
                for (int k = 0; k < 3; ++k) {
                    int* sum = scratch.sum[std::size_t(k)].data();
                    const std::uint8_t* own = planeRow(k, 0) + low;
                    if (band > blurStart) {
                        for (int x = 0; x < n; ++x)
                            sum[x] = own[x];
                        float radius = band * band * blur + band * 0.3f;
                        for (int i = 0; i < spiralSamples; ++i) {
                            int dx, dy;
                            spiralOffset(i, radius, dx, dy);
                            const std::uint8_t* from = planeRow(k, dy) + low + dx;
                            for (int x = 0; x < n; ++x)
                                sum[x] += from[x];
                        }
                    } else {
                        for (int x = 0; x < n; ++x)
                            sum[x] = own[x] * 13;
                    }
                }

                // Bloom: the sixteen ring samples of each channel summed in one pass, in ring
                // order; a ring row with nothing above the threshold reads a row of zeros.
                for (int k = 0; k < 3; ++k) {
                    const float* tap[ringSamples];
                    for (int i = 0; i < ringSamples; ++i) {
                        int r = std::clamp(row - ringDy[i], 0, height - 1);
                        tap[i] = (frame.rowBlooms[std::size_t(r)]
                                ? frame.excess[std::size_t(k)].data() + std::size_t(r) * std::size_t(stride) + pad
                                : frame.noExcess.data() + pad)
                            + low + ringDx[i];
                    }
                    sumRing(tap, ringWeight, scratch.glow[std::size_t(k)].data(), n);
                }

                // Lights that are brighter than their ring keep their colour through a dark grade.
                float* emissive = scratch.emissive.data();
                std::fill_n(emissive, n, 0.0f);
                const int* sr = scratch.sum[0].data();
                const int* sg = scratch.sum[1].data();
                const int* sb = scratch.sum[2].data();
                const std::uint8_t* br = planeRow(0, 0) + low;
                const std::uint8_t* bg = planeRow(1, 0) + low;
                const std::uint8_t* bb = planeRow(2, 0) + low;
                constexpr float unit = 1.0f / 255;
                for (int x = 0; emissiveOn && x < n; ++x) {
                    float chroma = float(std::max({ br[x], bg[x], bb[x] }) - std::min({ br[x], bg[x], bb[x] })) * unit;
                    float l0 = lum(float(sr[x]) / blurSum, float(sg[x]) / blurSum, float(sb[x]) / blurSum);
                    if (chroma <= 0.18f || l0 <= 0.7f)
                        continue;
                    float ringL = 0;
                    for (int i = 0; i < 8; ++i) {
                        int at = low + x + ringDx[i];
                        ringL += lum(planeRow(0, ringDy[i])[at] * unit, planeRow(1, ringDy[i])[at] * unit, planeRow(2, ringDy[i])[at] * unit);
                    }
                    emissive[x] = smoothstep(0.7f, 0.9f, l0) * smoothstep(0.18f, 0.4f, chroma)
                        * smoothstep(0.05f, 0.16f, lum(br[x] * unit, bg[x] * unit, bb[x] * unit) - ringL / 8);
                }

                // The haze and vignette folded in, as Finish takes them; loops of one job each, so
                // that they are vectorised.
                KeptRow kept = frame.keptRow(row, low);
                const float hazeAt = in.haze[3] * smoothstep(0.55f, 1, v);
                const float vignette = in.grade[3];
                const float* __restrict vignetteRow = frame.vignette.data() + std::size_t(row) * std::size_t(width) + low;
                float* __restrict darken = scratch.darken.data();
                float* __restrict own = emissive;
                float* __restrict scale = kept.scale;
                float* __restrict clearDark = kept.clearDark;
                for (int x = 0; x < n; ++x) {
                    darken[x] = 1 - vignette * vignetteRow[x];
                    clearDark[x] = (1 - hazeAt) * darken[x];
                    own[x] = own[x] * 0.85f;
                    float u = (float(low + x) + 0.5f) / float(width);
                    scale[x] = sunFalloff(u, v, falloff, side) * (1 - own[x]) * clearDark[x];
                }
                const std::uint8_t* planesRow[3] = { br, bg, bb };
                for (int k = 0; k < 3; ++k) {
                    const std::uint8_t* __restrict base = planesRow[k];
                    const float* __restrict glow = scratch.glow[std::size_t(k)].data();
                    const int* __restrict sum = scratch.sum[std::size_t(k)].data();
                    float* __restrict added = kept.added[k];
                    float* __restrict graded = kept.graded[k];
                    const float hazeColour = in.haze[std::size_t(k)] * hazeAt;
                    for (int x = 0; x < n; ++x)
                        added[x] = (float(base[x]) / 255.0f * 1.05f * own[x] + glow[x] * glowScale) * clearDark[x] + hazeColour * darken[x];
                    for (int x = 0; x < n; ++x)
                        graded[x] = frame.grade[std::size_t(sum[x])];
                }
            };
            forEachRun(frame.stale[std::size_t(row)], frame.tileWidth, width, [&](int low, int high) {
                low = std::max(0, low - reach);
                keepTerms(low, std::min(width, high + reach) - low);
            });

            float* lifted = scratch.lifted.data();
            float* fogAmount = fogOn ? scratch.fogNoise.data() : scratch.zeros.data();
            float* shine = shaftsOn ? scratch.shine.data() : scratch.zeros.data();
            frame.timeTerms(in, t, row, scratch.lattice, lifted, fogOn ? fogAmount : nullptr, shaftsOn ? shine : nullptr);

            Finish finish { in, width, in.haze[3] * smoothstep(0.55f, 1, v) };
            auto* out = reinterpret_cast<Packed*>(target.pixel(0, row));
            const auto* art = reinterpret_cast<const Packed*>(source.pixel(0, row));
            const float* vignetteRow = frame.vignette.data() + std::size_t(row) * std::size_t(width);
            finish.run(fogOn, frame.keptRow(row, 0), lifted, fogAmount, shine, vignetteRow, art, out);
        }
    });
}

std::shared_ptr<PostEffect> effect(const Light::Look& look, Vec2 artSize)
{
    auto shader = std::make_shared<Shader>();
    auto post = std::make_shared<PostEffect>();
    post->uniforms = shaderUniforms(look, artSize);
    post->function = [shader](const PostEffectContext& context, const Image& source, Image& target) {
        shader->shade(shaderInputs(context.uniforms), context.time, source, target, WorkerPool::shared());
    };
    return post;
}

}
