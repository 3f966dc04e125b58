/*
 * Shades one image into another of the same size on the CPU, with blur, bloom, colour grade, fog,
 * light shafts and vignette. Shader::shade first refills the tables that hold for the whole frame,
 * then one parallel pass copies the source into padded channel planes, and a second reads those
 * planes and writes the target. The second pass samples rows above and below its own, so it needs
 * the planes finished first. The tables live in Shader::Frame and are only read during the second
 * pass, while each thread works in its own RowScratch. Finish does the last colour steps of a row,
 * and effect wraps a Shader as a post effect.
 */
#include "core/HalfWorld/Light/PostFXShader.h"

#include "core/HalfWorld/Light/PostFXShaderMath.h"
#include "platform/runloop/ParallelRows.h"
#include "platform/runloop/WorkerPool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace dioravel::PostFX {

using namespace ShaderMath;

namespace {

// Columns of margin on each side of the copied planes: the farthest sample is 5 pixels away.
constexpr int pad = 5;
// The largest sum of 13 channel bytes, 3315. The grade table has one entry more, so a sum of 13
// bytes can index it without a check.
constexpr int blurSum = 13 * 255;
constexpr int rowsPerBand = 8;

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

    // Rebuilds the layer for one frame, and must run before rowValues and row. With scale 46, no
    // offset, the camera at 0 and a width of 100, the columns reach 99 / 46 = 2.15: firstX is 0,
    // columns is 4, and column 50 falls in cell 1 with a raw fraction of 4 / 46.
    void prepare(float scale_, float offX, float offY, int width, int height, Vec2 cam)
    {
        scale = scale_;
        offsetX = offX;
        offsetY = offY;
        cell.resize(std::size_t(width));
        weight.resize(std::size_t(width));
        // The same expression as the per-column one below, evaluated at the first and last column.
        // Equal rounding keeps the cells between 0 and columns - 2; a rearranged formula could put
        // a column outside the lattice.
        float lowX = std::floor(cam[0] / scale + offsetX);
        float highX = std::floor((float(width - 1) + cam[0]) / scale + offsetX);
        float lowY = std::floor(cam[1] / scale + offsetY);
        float highY = std::floor((float(height - 1) + cam[1]) / scale + offsetY);
        firstX = int(lowX);
        firstY = int(lowY);
        // One more than the cells touched, because blending in the last cell also reads the
        // lattice value to its right. The rows get the same extra one.
        columns = int(highX) - firstX + 2;
        int rows = int(highY) - firstY + 2;
        for (int x = 0; x < width; ++x) {
            float p = (float(x) + cam[0]) / scale + offsetX;
            float whole = std::floor(p);
            cell[std::size_t(x)] = int(whole) - firstX;
            weight[std::size_t(x)] = smoothFraction(p - whole);
        }
        // Cells 0 0 0 1 1 give the runs 0, 3, 5. The closing width lets row take the next entry as
        // the end of a run, the last one included.
        runs.clear();
        for (int x = 0; x < width; ++x)
            if (x == 0 || cell[std::size_t(x)] != cell[std::size_t(x) - 1])
                runs.push_back(x);
        runs.push_back(width);
        // Hashes are taken at absolute lattice coordinates, so a lattice point keeps its value
        // while the offset drifts or the camera moves, and the pattern slides instead of
        // flickering.
        hashes.resize(std::size_t(columns) * std::size_t(rows));
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i)
                hashes[std::size_t(j) * std::size_t(columns) + std::size_t(i)] = hash2(float(firstX + i), float(firstY + j));
    }

    // The row's lattice values blended in y, ready for the columns to blend in x.
    void rowValues(float wy, std::vector<float>& out) const
    {
        float p = wy / scale + offsetY;
        float whole = std::floor(p);
        // The upper limit is the last row but one, since the row after j is read as well.
        int j = std::clamp(int(whole) - firstY, 0, int(hashes.size() / std::size_t(columns)) - 2);
        float f = smoothFraction(p - whole);
        out.resize(std::size_t(columns));
        const float* low = hashes.data() + std::size_t(j) * std::size_t(columns);
        const float* high = low + columns;
        for (int i = 0; i < columns; ++i)
            out[std::size_t(i)] = mix(low[i], high[i], f);
    }

    // out = the layer's values times amount, or out += them when adding.
    void row(const std::vector<float>& values, float amount, float* __restrict out, bool adding) const
    {
        const float* __restrict w = weight.data();
        // Both lattice values are constant within a run, so they are fetched once and the inner
        // loops only blend by weight.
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
[[gnu::target_clones("avx2", "default")]] void sumRing(const float* const* tap, const float* weight, float* __restrict glow, int width)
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
    // One weight stands for taps 0 to 7 and another for taps 8 to 15, so the ring table must give
    // equal weights within each half.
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

// One thread's working rows, overwritten for each image row. Nothing may write to zeros, because
// several inputs of Finish can point at it at once.
struct RowScratch {
    std::array<std::vector<float>, 3> colour;
    std::array<std::vector<float>, 3> glow;
    std::array<std::vector<int>, 3> sum;
    std::vector<float> noise;
    std::vector<float> fogNoise;
    std::vector<float> shine;
    std::vector<float> emissive;
    std::vector<float> lattice;
    // Stands for the fog, shafts and lights of a row that has none.
    std::vector<float> zeros;

    void resize(int width)
    {
        auto size = std::size_t(width);
        // The size of zeros tells which width the other rows were made for, so they must all be
        // resized together with it. Old contents survive a resize, which is harmless as long as a
        // row writes its buffers before reading them.
        if (zeros.size() == size)
            return;
        zeros.assign(size, 0.0f);
        for (int k = 0; k < 3; ++k) {
            colour[std::size_t(k)].resize(size);
            glow[std::size_t(k)].resize(size);
            sum[std::size_t(k)].resize(size);
        }
        noise.resize(size);
        fogNoise.resize(size);
        shine.resize(size);
        emissive.resize(size);
    }
};

// The last steps of a row, after its grade: tone, saturation, black point and cap, sun falloff,
// lights, bloom, fog, shafts, haze and vignette, in one loop the compiler can vectorise.
struct Finish {
    const ShaderInputs& in;
    // Height of the row as a fraction of the image: near 0 at the bottom, near 1 at the top.
    float v;
    int width;
    // Haze amount for the whole row, already scaled by height, so the loop treats it as a
    // constant.
    float hazeAt;

    [[gnu::target_clones("avx2", "default")]] void run(float* __restrict r, float* __restrict g, float* __restrict b, const float* __restrict glowR,
        const float* __restrict glowG, const float* __restrict glowB, const std::uint8_t* __restrict baseR,
        const std::uint8_t* __restrict baseG, const std::uint8_t* __restrict baseB, const float* __restrict emissive,
        const float* __restrict fogAmount, const float* __restrict shine, const float* __restrict vignetteRow) const
    {
        // The colours are changed in place and must not overlap the inputs. The inputs may share
        // memory with one another, as emissive, fog and shine do when they are off, because they
        // are only read.
        const int n = width;
        const float row = v;
        const float haze = hazeAt;
        const float contrast = in.grade[1], saturation = in.grade[2], vignette = in.grade[3];
        const float glowScale = in.fx[0] / 12.8f;
        // Subtracting the black point and dividing by what is left keeps white at 1: with 0.05, a
        // channel of 0.05 becomes 0 and 1 stays 1. The black point has to stay below 1, or the
        // divisor reaches zero.
        const float blackPoint = in.focus[3], aboveCut = 1 - in.focus[3];
        const float saturationCap = in.extra[0], falloff = in.extra[2], side = in.extra[3];
        const float shadowR = in.shadowTint[0], shadowG = in.shadowTint[1], shadowB = in.shadowTint[2];
        const float highR = in.highTint[0], highG = in.highTint[1], highB = in.highTint[2];
        const float liftR = in.lift[0], liftG = in.lift[1], liftB = in.lift[2];
        const float fogR = in.fogColour[0], fogG = in.fogColour[1], fogB = in.fogColour[2];
        const float shaftR = in.shafts[0], shaftG = in.shafts[1], shaftB = in.shafts[2];
        const float hazeR = in.haze[0], hazeG = in.haze[1], hazeB = in.haze[2];
        const float columns = float(n);
        for (int x = 0; x < n; ++x) {
            // Contrast pivots on 0.5: at 1.2, 0.75 becomes 0.8 and 0.25 becomes 0.2. Channels may
            // leave 0 to 1 here and are not clamped until the end; only the brightness that picks
            // the tint is clamped.
            float cr = (r[x] - 0.5f) * contrast + 0.5f;
            float cg = (g[x] - 0.5f) * contrast + 0.5f;
            float cb = (b[x] - 0.5f) * contrast + 0.5f;
            float l = std::min(std::max(lum(cr, cg, cb), 0.0f), 1.0f);
            // A smoothstep written out, 0 at brightness 0.08 and below, 1 from 0.85 up. It moves
            // the tint from shadow to highlight, while the lift fades linearly with brightness and
            // is strongest in black.
            float toneT = std::min(std::max((l - 0.08f) / (0.85f - 0.08f), 0.0f), 1.0f);
            float toneAt = toneT * toneT * (3 - 2 * toneT);
            cr = cr * mix(shadowR, highR, toneAt) + liftR * (1 - l);
            cg = cg * mix(shadowG, highG, toneAt) + liftG * (1 - l);
            cb = cb * mix(shadowB, highB, toneAt) + liftB * (1 - l);
            float grey = lum(cr, cg, cb);
            cr = std::max(mix(grey, cr, saturation) - blackPoint, 0.0f) / aboveCut;
            cg = std::max(mix(grey, cg, saturation) - blackPoint, 0.0f) / aboveCut;
            cb = std::max(mix(grey, cb, saturation) - blackPoint, 0.0f) / aboveCut;
            float mx = std::max(std::max(cr, cg), cb);
            float mn = std::min(std::min(cr, cg), cb);
            // Divisions made whatever the branch, so the loop has none; mix(grey, c, 1) is c
            // exactly, so pixels under the cap pass unchanged.
            float spread = (mx - mn) / std::max(mx, 0.001f);
            float sat = mx > 0.001f ? spread : 0.0f;
            // With a largest channel of 0.8 and a smallest of 0.2 the saturation is 0.75; a cap of
            // 0.6 gives a keep of 0.8, so the pixel moves a fifth of the way to its grey. The
            // small floor avoids dividing by zero on greys.
            float capped = saturationCap / std::max(sat, 1e-6f);
            float keep = sat > saturationCap ? capped : 1.0f;
            grey = lum(cr, cg, cb);
            cr = mix(grey, cr, keep);
            cg = mix(grey, cg, keep);
            cb = mix(grey, cb, keep);
            float u = (float(x) + 0.5f) / columns;
            float sun = sunFalloff(u, row, falloff, side);
            // A fully emissive pixel still takes 15 percent of its graded colour; the rest comes
            // from the ungraded source, slightly brightened.
            float own = emissive[x] * 0.85f;
            float darken = 1 - vignette * vignetteRow[x];
            // The nesting sets what covers what. Sun falloff dims only the graded colour, not the
            // emissive share; bloom is added next and is hidden by fog; shafts are added over the
            // fog and so are not dulled by it; haze covers all of these, and the vignette darkens
            // the result.
            cr = mix(mix(mix(cr * sun, float(baseR[x]) / 255.0f * 1.05f, own) + glowR[x] * glowScale, fogR, fogAmount[x]) + shaftR * shine[x], hazeR, haze) * darken;
            cg = mix(mix(mix(cg * sun, float(baseG[x]) / 255.0f * 1.05f, own) + glowG[x] * glowScale, fogG, fogAmount[x]) + shaftG * shine[x], hazeG, haze) * darken;
            cb = mix(mix(mix(cb * sun, float(baseB[x]) / 255.0f * 1.05f, own) + glowB[x] * glowScale, fogB, fogAmount[x]) + shaftB * shine[x], hazeB, haze) * darken;
            // The clamp is needed by the byte conversion in shade, where a float outside the range
            // of a byte would be undefined behaviour.
            r[x] = std::min(std::max(cr, 0.0f), 1.0f);
            g[x] = std::min(std::max(cg, 0.0f), 1.0f);
            b[x] = std::min(std::max(cb, 0.0f), 1.0f);
        }
    }
};

}

// Tables shared by the rows of a frame. The planes and the excess use the same padded layout, with
// column x of the image at x + pad, so one offset serves both.
struct Shader::Frame {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<float> vignette; // amount per pixel for this size
    std::array<std::vector<std::uint8_t>, 3> planes; // rows from the top, columns padded
    std::array<std::vector<float>, 3> excess;
    // Whether a row has anything above the bloom threshold. Bands write their entries at the same
    // time, so these are whole bytes: a vector of bool packs neighbouring rows into one word and
    // would race.
    std::vector<std::uint8_t> rowBlooms;
    // As long as a padded row, so a tap shifted left or right by its ring offset stays inside it.
    std::vector<float> noExcess;
    std::vector<float> grade; // by the sum of 13 channel bytes
    std::array<float, 5> liftSeries {}; // binomial coefficients of gamma, from the first
    NoiseLayer dappleWide, dappleFine, fogWide, fogFine;
    // Shafts: the sine of a column's and a row's share of the band angle, and the noise along them.
    std::vector<float> shaftSin, shaftCos;
    std::vector<float> shaftLattice;
    // The lattice coordinate stored in element 0 of shaftLattice; subtract it before indexing.
    int shaftFirst = 0;
    float shaftWeightY = 0;

    // Does nothing while the size is unchanged, so the vignette, which depends on size alone, is
    // computed once per size. Both sizes must be above zero, which shade ensures by returning
    // early on an empty image.
    void resize(int w, int h)
    {
        if (w == width && h == height)
            return;
        width = w;
        height = h;
        stride = w + 2 * pad;
        vignette.resize(std::size_t(w) * std::size_t(h));
        float aspect = float(w) / float(h);
        for (int row = 0; row < h; ++row) {
            // Rows are stored from the top but v counts from the bottom: with a height of 100, row
            // 0 has v = 0.995. The row pass in shade uses the same convention.
            float v = (float(h - 1 - row) + 0.5f) / float(h);
            for (int x = 0; x < w; ++x)
                vignette[std::size_t(row) * std::size_t(w) + std::size_t(x)] = vignetteAmount((float(x) + 0.5f) / float(w), v, aspect);
        }
        for (int k = 0; k < 3; ++k) {
            planes[std::size_t(k)].resize(std::size_t(stride) * std::size_t(h));
            excess[std::size_t(k)].resize(std::size_t(stride) * std::size_t(h));
        }
        rowBlooms.resize(std::size_t(h));
        noExcess.assign(std::size_t(stride), 0.0f);
        shaftSin.resize(std::size_t(w));
        shaftCos.resize(std::size_t(w));
    }
};

Shader::Shader() : m_frame(std::make_unique<Frame>()) { }
// Defined here because destroying the frame needs its complete type.
Shader::~Shader() = default;

// Refills the tables in m_frame without a lock, so one Shader must not shade two images at the
// same time. Different Shaders can share a thread, since the scratch rows are resized to the
// current width for each band.
void Shader::shade(const ShaderInputs& in, double time, const Image& source, Image& target, WorkerPool& pool)
{
    // The target is sized before the check for an empty source, so an empty source leaves an empty
    // target and not the previous picture.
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
    const float bloomThreshold = in.fx[1], dapple = in.fx[2], blur = in.fx[3];
    const float focusY = in.focus[0], focusBand = in.focus[1], gamma = in.focus[2];
    const float fog = in.extra[1];
    const bool fogOn = fog > 0;
    const bool shaftsOn = in.shafts[3] != 0;
    // The ungraded colour of lights is mixed back in only when the exposure is 0.9 or less;
    // brighter grades skip the search for them.
    const bool emissiveOn = exposure <= 0.9f;

    // The exposure and gamma curve for each possible sum, which replaces three powers per pixel
    // with lookups. With exposure 0.5 and gamma 2, a sum of 1326 is 0.4 of the maximum, becomes
    // 0.2 and is stored as 0.04.
    frame.grade.resize(blurSum + 1);
    for (int k = 0; k <= blurSum; ++k)
        frame.grade[std::size_t(k)] = std::pow(std::max(float(k) / float(blurSum) * exposure, 0.0f), gamma);
    // Each coefficient follows from the one before. For gamma 2 they are 2, 1, 0, 0, 0, which
    // gives 1 + 2e + e * e exactly.
    double coefficient = 1;
    for (int k = 0; k < 5; ++k) {
        coefficient *= (double(gamma) - k) / (k + 1);
        frame.liftSeries[std::size_t(k)] = float(coefficient);
    }
    // The offsets of the wide and fine layers drift in opposite directions along x, so the
    // patterns slide past each other and their sum keeps changing shape.
    frame.dappleWide.prepare(46, 0.02f * t, 0.013f * t, width, height, in.cam);
    frame.dappleFine.prepare(17, -(0.03f * t), 0, width, height, in.cam);
    // When fog is off these layers keep stale values or none; the row pass tests the same flag
    // before reading them.
    if (fogOn) {
        frame.fogWide.prepare(52, 0.03f * t, 0.008f * t, width, height, in.cam);
        frame.fogFine.prepare(19, -(0.05f * t), 0.02f * t, width, height, in.cam);
    }
    // The shaft angle is a column part plus a row part, so its sine can be put together from the
    // sines and cosines of the two. That costs one pair per column here and one pair per row
    // later, with no trigonometry per pixel.
    if (shaftsOn) {
        for (int x = 0; x < width; ++x) {
            double angle = (double(x) + in.cam[0]) * 0.55 * 0.045;
            frame.shaftSin[std::size_t(x)] = float(std::sin(angle));
            frame.shaftCos[std::size_t(x)] = float(std::cos(angle));
        }
        // The band coordinate is linear in x and y, so its extremes lie at the corners of the
        // image.
        float corners[4];
        int n = 0;
        for (float wx : { in.cam[0], float(width - 1) + in.cam[0] })
            for (float wy : { in.cam[1], float(height - 1) + in.cam[1] })
                corners[n++] = wx * 0.01f + wy * 0.016f;
        // Widened at both ends so that a pixel's cell and the next one are present even after
        // rounding. Coordinates from 0 to 4.2 give -1 to 6, eight values.
        int low = int(std::floor(*std::min_element(corners, corners + 4))) - 1;
        int high = int(std::floor(*std::max_element(corners, corners + 4))) + 2;
        // The second axis of this noise is time, not a place, so it can be blended once per frame
        // and rows only interpolate along the band.
        float py = 0.05f * t;
        float iy = std::floor(py);
        frame.shaftWeightY = smoothFraction(py - iy);
        frame.shaftFirst = low;
        frame.shaftLattice.resize(std::size_t(high - low + 1));
        for (int k = low; k <= high; ++k)
            frame.shaftLattice[std::size_t(k - low)] = mix(hash2(float(k), iy), hash2(float(k), iy + 1), frame.shaftWeightY);
    }

    // The colour planes with clamped margins, and what each pixel gives to its neighbours' bloom.
    parallelRows(pool, height, rowsPerBand * 4, [&, w = width, st = stride](int begin, int end) {
        const int width = w, stride = st;
        for (int row = begin; row < end; ++row) {
            const std::uint8_t* in8 = source.pixel(0, row);
            bool blooms = false;
            for (int k = 0; k < 3; ++k) {
                std::uint8_t* plane = frame.planes[std::size_t(k)].data() + std::size_t(row) * std::size_t(stride);
                float* spill = frame.excess[std::size_t(k)].data() + std::size_t(row) * std::size_t(stride);
                for (int x = 0; x < width; ++x)
                    plane[x + pad] = in8[x * 4 + k];
                // Margins repeat the edge pixels, which lets the sampling loops read up to pad
                // columns sideways without clamping x. This has to follow the copy above, because
                // it reads the first and last columns.
                for (int x = 0; x < pad; ++x) {
                    plane[x] = plane[pad];
                    plane[pad + width + x] = plane[pad + width - 1];
                }
                // Runs over the margins too, so the excess has clamped edges of its own. With a
                // threshold of 0.6, a byte of 204 leaves 0.2 and a byte of 100 leaves 0.
                for (int x = 0; x < stride; ++x) {
                    spill[x] = std::max(float(plane[x]) / 255.0f - bloomThreshold, 0.0f);
                    blooms |= spill[x] > 0;
                }
            }
            frame.rowBlooms[std::size_t(row)] = blooms;
        }
    });

    // Offsets and weights are the same for every pixel, so they are worked out once and shared by
    // the bands.
    int ringDx[ringSamples], ringDy[ringSamples];
    float ringWeight[ringSamples];
    for (int i = 0; i < ringSamples; ++i)
        ringOffset(i, ringDx[i], ringDy[i], ringWeight[i]);

    // The sizes are copied in: a byte store could otherwise alias them and stop the loops from
    // being vectorised.
    parallelRows(pool, height, rowsPerBand, [&, w = width, h = height, st = stride](int begin, int end) {
        const int width = w, height = h, stride = st;
        // Each thread keeps its rows' scratch from frame to frame.
        thread_local RowScratch scratch;
        scratch.resize(width);
        for (int row = begin; row < end; ++row) {
            // Counted from the bottom, so a positive dy points up the picture and planeRow
            // subtracts it from the row. Adding the camera then ties the noise to world positions
            // and not to the screen.
            const int py = height - 1 - row;
            const float v = (float(py) + 0.5f) / float(height);
            const float wy = float(py) + in.cam[1];
            auto planeRow = [&](int k, int dy) {
                // Clamping the row does for the top and bottom what the margins do for the sides.
                // The pointer returned is at column 0, and indices from -pad to width + pad - 1
                // are valid.
                int r = std::clamp(row - dy, 0, height - 1);
                return frame.planes[std::size_t(k)].data() + std::size_t(r) * std::size_t(stride) + pad;
            };

            // Colour sums of 13 samples: the pixel itself 13 times inside the sharp band.
            float band = blurBand(v, focusY, focusBand);
            for (int k = 0; k < 3; ++k) {
                int* sum = scratch.sum[std::size_t(k)].data();
                const std::uint8_t* own = planeRow(k, 0);
                if (band > blurStart) {
                    for (int x = 0; x < width; ++x)
                        sum[x] = own[x];
                    // Grows with the square of the distance measure: with blur 2, a band of 1
                    // gives 2.3 and a band of 0.5 gives 0.65. The spiral's sideways offsets at the
                    // largest radius must stay within pad.
                    float radius = band * band * blur + band * 0.3f;
                    for (int i = 0; i < spiralSamples; ++i) {
                        int dx, dy;
                        spiralOffset(i, radius, dx, dy);
                        const std::uint8_t* from = planeRow(k, dy) + dx;
                        for (int x = 0; x < width; ++x)
                            sum[x] += from[x];
                    }
                } else {
                    // Scaled to the range of a 13-sample sum so that sharp and blurred rows use
                    // the same grade table: a byte of 200 becomes 2600, the same fraction of 3315
                    // as 200 is of 255.
                    for (int x = 0; x < width; ++x)
                        sum[x] = own[x] * 13;
                }
            }

            // Bloom: the sixteen ring samples of each channel summed in one pass, in ring order;
            // a ring row with nothing above the threshold reads a row of zeros, which adds nothing.
            for (int k = 0; k < 3; ++k) {
                const float* tap[ringSamples];
                for (int i = 0; i < ringSamples; ++i) {
                    int r = std::clamp(row - ringDy[i], 0, height - 1);
                    // The tap pointer already includes the sideways offset, so sumRing can read
                    // all sixteen with the same x.
                    tap[i] = frame.rowBlooms[std::size_t(r)]
                        ? frame.excess[std::size_t(k)].data() + std::size_t(r) * std::size_t(stride) + pad + ringDx[i]
                        : frame.noExcess.data() + pad + ringDx[i];
                }
                sumRing(tap, ringWeight, scratch.glow[std::size_t(k)].data(), width);
            }

            // Dapple noise, then the graded colour.
            float* noise = scratch.noise.data();
            frame.dappleWide.rowValues(wy, scratch.lattice);
            // Overwrites the buffer and the fine layer then adds to it, so these calls cannot
            // change places. The weights sum to 1, which keeps the result in the range of a single
            // layer.
            frame.dappleWide.row(scratch.lattice, 0.65f, noise, false);
            frame.dappleFine.rowValues(wy, scratch.lattice);
            frame.dappleFine.row(scratch.lattice, 0.35f, noise, true);
            float* r = scratch.colour[0].data();
            float* g = scratch.colour[1].data();
            float* b = scratch.colour[2].data();
            const int* sr = scratch.sum[0].data();
            const int* sg = scratch.sum[1].data();
            const int* sb = scratch.sum[2].data();
            // (1 + e) ^ gamma by its binomial series: |e| is at most the dapple strength, so
            // the terms past the fifth are far below a level.
            const auto& lift = frame.liftSeries;
            const float twiceDapple = 2 * dapple;
            // Another name for the noise row: from here the noise is replaced by the brightness
            // factor made from it.
            float* __restrict lifted = noise;
            for (int x = 0; x < width; ++x) {
                // Noise of 0.5 leaves the pixel alone. With dapple 0.1, noise of 0.75 gives e =
                // 0.05, and with gamma 2 a factor of 1.1025.
                float e = (lifted[x] - 0.5f) * twiceDapple;
                lifted[x] = 1 + e * (lift[0] + e * (lift[1] + e * (lift[2] + e * (lift[3] + e * lift[4]))));
            }
            // Multiplying after the table lookup is valid because the power of a product is the
            // product of the powers. It lets the dapple act as if applied before gamma while the
            // table depends on the sum alone.
            for (int x = 0; x < width; ++x) {
                r[x] = frame.grade[std::size_t(sr[x])] * lifted[x];
                g[x] = frame.grade[std::size_t(sg[x])] * lifted[x];
                b[x] = frame.grade[std::size_t(sb[x])] * lifted[x];
            }

            // Lights that are brighter than their ring keep their colour through a dark grade.
            float* emissive = emissiveOn ? scratch.emissive.data() : scratch.zeros.data();
            if (emissiveOn) {
                // The loop below skips most candidates without writing, so values from the
                // previous row have to be cleared first.
                std::fill(scratch.emissive.begin(), scratch.emissive.end(), 0.0f);
                const std::uint8_t* br = planeRow(0, 0);
                const std::uint8_t* bg = planeRow(1, 0);
                const std::uint8_t* bb = planeRow(2, 0);
                for (int x = 0; x < width; ++x) {
                    constexpr float unit = 1.0f / 255;
                    float chroma = float(std::max({ br[x], bg[x], bb[x] }) - std::min({ br[x], bg[x], bb[x] })) * unit;
                    // This brightness comes from the blurred sum, while the chroma and the
                    // comparison with the ring use the pixel's own bytes.
                    float l0 = lum(float(sr[x]) / blurSum, float(sg[x]) / blurSum, float(sb[x]) / blurSum);
                    // At or below either limit one of the factors below is zero, so the costly
                    // ring average is left for pixels that can count.
                    if (chroma <= 0.18f || l0 <= 0.7f)
                        continue;
                    float ringL = 0;
                    for (int i = 0; i < 8; ++i)
                        ringL += lum(planeRow(0, ringDy[i])[x + ringDx[i]] * unit, planeRow(1, ringDy[i])[x + ringDx[i]] * unit,
                            planeRow(2, ringDy[i])[x + ringDx[i]] * unit);
                    // All three conditions must hold: bright, colourful, and brighter than the
                    // inner ring's average. A pixel halfway through each range gets 0.5 * 0.5 *
                    // 0.5 = 0.125.
                    emissive[x] = smoothstep(0.7f, 0.9f, l0) * smoothstep(0.18f, 0.4f, chroma)
                        * smoothstep(0.05f, 0.16f, lum(br[x] * unit, bg[x] * unit, bb[x] * unit) - ringL / 8);
                }
            }

            // Fog and shafts as amounts per pixel; zero where they are off, which changes nothing.
            float* __restrict fogAmount = fogOn ? scratch.fogNoise.data() : scratch.zeros.data();
            if (fogOn) {
                frame.fogWide.rowValues(wy, scratch.lattice);
                frame.fogWide.row(scratch.lattice, 0.6f, fogAmount, false);
                frame.fogFine.rowValues(wy, scratch.lattice);
                frame.fogFine.row(scratch.lattice, 0.4f, fogAmount, true);
                // Fog thickens downwards, from about 0.55 of its strength at the top to full at
                // the bottom. The cap of 0.85 below leaves some of the scene visible in the
                // densest fog.
                float rowFog = 0.55f + 0.45f * (1 - v);
                for (int x = 0; x < width; ++x)
                    fogAmount[x] = std::clamp(fog * smoothstep(0.3f, 0.75f, fogAmount[x]) * rowFog, 0.0f, 0.85f);
            }
            float* __restrict shine = shaftsOn ? scratch.shine.data() : scratch.zeros.data();
            if (shaftsOn) {
                const double rowAngle = -(double(wy) * 0.9 * 0.045) + 0.12 * double(t);
                const float rowSin = float(std::sin(rowAngle));
                const float rowCos = float(std::cos(rowAngle));
                const float shaftRow = in.shafts[3] * (0.4f + 0.6f * v);
                const float* __restrict columnSin = frame.shaftSin.data();
                const float* __restrict columnCos = frame.shaftCos.data();
                for (int x = 0; x < width; ++x) {
                    // The sine of the sum of the column and row angles, moved to 0 to 1. The fifth
                    // power then narrows the bands: 0.5 falls to about 0.03, while 1 stays 1.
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
                    // The estimate can be off by rounding, so the end is moved back or forward
                    // until the same expression that gives the weights agrees on the cell. The end
                    // is at least x + 1, so the outer loop advances.
                    while (end > x + 1 && std::floor(along(end - 1)) != whole)
                        --end;
                    while (end < width && std::floor(along(end)) == whole)
                        ++end;
                    std::size_t i = std::size_t(int(whole) - frame.shaftFirst);
                    const float low = frame.shaftLattice[i], high = frame.shaftLattice[i + 1];
                    for (int k = x; k < end; ++k)
                        shine[k] *= 0.55f + 0.45f * mix(low, high, smoothFraction(along(k) - whole));
                    x = end;
                }
            }

            // Haze starts a little above mid-height, at v = 0.55, and reaches its full amount at
            // the top edge.
            Finish finish { in, v, width, in.haze[3] * smoothstep(0.55f, 1, v) };
            finish.run(r, g, b, scratch.glow[0].data(), scratch.glow[1].data(), scratch.glow[2].data(), planeRow(0, 0),
                planeRow(1, 0), planeRow(2, 0), emissive, fogAmount, shine, frame.vignette.data() + std::size_t(row) * std::size_t(width));
            const float* rr = r;
            const float* gg = g;
            const float* bl = b;
            std::uint8_t* out = target.pixel(0, row);
            const std::uint8_t* alphaIn = source.pixel(0, row);
            // Colour is multiplied by alpha on the way out and alpha is copied as it is. Adding
            // 0.5 makes the truncating cast round: a colour of 0.5 at alpha 128 gives 64.5 and is
            // stored as 64.
            for (int x = 0; x < width; ++x) {
                float alpha = float(alphaIn[x * 4 + 3]) / 255.0f;
                out[x * 4] = std::uint8_t(rr[x] * alpha * 255 + 0.5f);
                out[x * 4 + 1] = std::uint8_t(gg[x] * alpha * 255 + 0.5f);
                out[x * 4 + 2] = std::uint8_t(bl[x] * alpha * 255 + 0.5f);
                out[x * 4 + 3] = alphaIn[x * 4 + 3];
            }
        }
    });
}

// The callback shares ownership of the Shader, so its tables live as long as the callback and are
// reused from frame to frame. The look is read only here; later frames take their inputs from the
// uniforms in the context.
std::shared_ptr<PostEffect> effect(const Look& look, Vec2 artSize)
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
