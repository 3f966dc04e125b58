#include "core/HalfWorld/PostEffect/PostFXShader.h"

#include "core/HalfWorld/PostEffect/PostFXFinish.h"
#include "core/HalfWorld/PostEffect/PostFXFrameState.h"
#include "core/HalfWorld/PostEffect/PostFXKeptTerms.h"
#include "core/HalfWorld/PostEffect/PostFXShaderMath.h"
#include "platform/runloop/ParallelRows.h"
#include "platform/runloop/WorkerPool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

namespace dioravel::PostFX {

using namespace ShaderMath;

namespace {

constexpr int rowsPerBand = 8;
// The share of the art's tiles made again above which a frame is shaded on the pool.
constexpr double spreadShare = 0.5;

// The inputs the kept terms depend on: all but the camera, which only moves the noise.
ShaderInputs withoutCamera(ShaderInputs inputs)
{
    inputs.cam = {};
    return inputs;
}

// The grade of each sum of 13 channel bytes and the dapple's binomial series, for a new look.
void prepareLook(FrameState& frame, const ShaderInputs& in)
{
    const float exposure = in.grade[0], gamma = in.focus[2];
    frame.grade.resize(blurSum + 1);
    for (int k = 0; k <= blurSum; ++k)
        frame.grade[std::size_t(k)] = std::pow(std::max(float(k) / float(blurSum) * exposure, 0.0f), gamma);
    double coefficient = 1;
    for (int k = 0; k < 5; ++k) {
        coefficient *= (double(gamma) - k) / (k + 1);
        frame.liftSeries[std::size_t(k)] = float(coefficient);
    }
    const auto rows = std::size_t(frame.height);
    frame.blurred.assign(rows, false);
    frame.spiralDx.resize(rows);
    frame.spiralDy.resize(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        const float v = (float(frame.height - 1 - int(row)) + 0.5f) / float(frame.height);
        const float band = blurBand(v, in.focus[0], in.focus[1]);
        frame.blurred[row] = band > blurStart;
        const float radius = band * band * in.fx[3] + band * 0.3f;
        for (int i = 0; i < spiralSamples; ++i)
            spiralOffset(i, radius, frame.spiralDx[row][std::size_t(i)], frame.spiralDy[row][std::size_t(i)]);
    }
}

// Which time terms move on this frame.
struct NewTerms {
    bool dapple = false;
    bool fog = false;
    bool shafts = false;

    bool any() const { return dapple || fog || shafts; }
};

// The noise lattices and shaft angles of the terms that move on, at their times and this camera.
void prepareTime(FrameState& frame, const ShaderInputs& in, const std::array<float, 3>& times, const NewTerms& moving)
{
    const int width = frame.width, height = frame.height;
    if (moving.dapple) {
        const float t = times[0];
        frame.dappleWide.prepare(46, 0.02f * t, 0.013f * t, width, height, in.cam);
        frame.dappleFine.prepare(17, -(0.03f * t), 0, width, height, in.cam);
    }
    if (moving.fog) {
        const float t = times[1];
        frame.fogWide.prepare(52, 0.03f * t, 0.008f * t, width, height, in.cam);
        frame.fogFine.prepare(19, -(0.05f * t), 0.02f * t, width, height, in.cam);
    }
    if (!moving.shafts)
        return;
    const float t = times[2];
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
// with what each pixel gives to its neighbours' bloom. Comparing rows costs little, and most
// frames change few rows: those run on this thread. With `within`, only rows that some of the
// regions cross can have changed.
void takeChanges(FrameState& frame, const ShaderInputs& in, const Image& source, bool fresh, WorkerPool& pool,
    std::optional<std::span<const PixelBox>> within)
{
    frame.rowInRegions.assign(std::size_t(frame.height), !within);
    for (const PixelBox& region : within.value_or(std::span<const PixelBox>()))
        std::fill(frame.rowInRegions.begin() + std::clamp(region.top, 0, frame.height),
            frame.rowInRegions.begin() + std::clamp(region.bottom, 0, frame.height), true);
    const float bloomThreshold = in.fx[1];
    parallelRows(pool, frame.height, fresh ? rowsPerBand * 4 : frame.height, [&, w = frame.width, st = frame.stride](int begin, int end) {
        const int width = w, stride = st;
        const std::size_t rowBytes = std::size_t(width) * 4;
        for (int row = begin; row < end; ++row) {
            const std::uint8_t* in8 = source.pixel(0, row);
            std::uint8_t* was = frame.previous.data() + std::size_t(row) * rowBytes;
            std::uint64_t tiles = fresh ? frame.allTiles : frame.rowInRegions[std::size_t(row)] ? frame.changedTiles(in8, was) : 0;
            frame.changed[std::size_t(row)] = tiles;
            if (tiles == 0)
                continue;
            forEachRun(tiles, frame.tileWidth, width, [&](int low, int high) {
                std::memcpy(was + std::size_t(low) * 4, in8 + std::size_t(low) * 4, std::size_t(high - low) * 4);
                frame.copyColumns(row, in8, low, high, bloomThreshold);
            });
            std::uint8_t brightest = 0;
            for (int k = 0; k < 3; ++k) {
                const std::uint8_t* plane = frame.planes[std::size_t(k)].data() + std::size_t(row) * std::size_t(stride);
                brightest = std::max(brightest, *std::max_element(plane, plane + stride));
            }
            frame.rowBlooms[std::size_t(row)] = float(brightest) / 255.0f - bloomThreshold > 0;
        }
    });
}

// One row: the kept terms made again where the art changed within reach, the time terms when
// they moved on, and the finish of the regions' columns into the target; with `onlyStale`, only of
// the columns whose kept terms were made again, since the target holds the others' output.
void shadeRow(FrameState& frame, const ShaderInputs& in, const Ring& ring, float shaftsTime, const NewTerms& moving, bool onlyStale,
    int row, std::span<const PixelBox> regions, const Image& source, Image& target)
{
    const int width = frame.width;
    // Each thread keeps its rows' scratch from frame to frame.
    thread_local RowScratch scratch;
    scratch.resize(width);
    forEachRun(frame.stale[std::size_t(row)], frame.tileWidth, width, [&](int low, int high) {
        low = std::max(0, low - reach);
        keepTerms(frame, in, ring, scratch, row, low, std::min(width, high + reach) - low);
    });

    const bool fogOn = in.extra[1] > 0;
    const bool shaftsOn = in.shafts[3] != 0;
    const std::size_t at = std::size_t(row) * std::size_t(width);
    float* lifted = frame.lifted.data() + at;
    float* fogAmount = fogOn ? frame.fogAmount.data() + at : scratch.zeros.data();
    float* shine = shaftsOn ? frame.shine.data() + at : scratch.zeros.data();
    if (moving.any())
        frame.timeTerms(in, shaftsTime, row, scratch.lattice, moving.dapple ? lifted : nullptr, moving.fog ? fogAmount : nullptr,
            moving.shafts ? shine : nullptr);

    const float v = (float(frame.height - 1 - row) + 0.5f) / float(frame.height);
    const float hazeAt = in.haze[3] * smoothstep(0.55f, 1, v);
    auto* out = reinterpret_cast<Packed*>(target.pixel(0, row));
    const auto* art = reinterpret_cast<const Packed*>(source.pixel(0, row));
    const float* vignetteRow = frame.vignette.data() + at;
    auto finish = [&](int left, int right) {
        Finish { in, right - left, hazeAt }.run(fogOn, frame.keptRow(row, left), lifted + left, fogAmount + left, shine + left,
            vignetteRow + left, art + left, out + left);
    };
    for (const PixelBox& region : regions) {
        if (row < region.top || row >= region.bottom)
            continue;
        int left = std::max(0, region.left);
        int right = std::min(width, region.right);
        if (left >= right)
            continue;
        if (!onlyStale) {
            finish(left, right);
            continue;
        }
        // The stale runs as the kept terms were made again, each column once.
        int done = left;
        forEachRun(frame.stale[std::size_t(row)], frame.tileWidth, width, [&](int low, int high) {
            low = std::max(done, low - reach);
            high = std::min(right, high + reach);
            if (low < high) {
                finish(low, high);
                done = high;
            }
        });
    }
}

}

TimeSteps timeSteps(const ShaderInputs& in)
{
    // Art pixels a second the fastest layer of each drifts: the wide dapple 0.02 cells of 46
    // pixels, the wide fog 0.03 cells of 52.
    constexpr double dappleSpeed = 0.02 * 46;
    constexpr double fogSpeed = 0.03 * 52;
    // The most the shafts' light changes in a second for a strength and colour of 1: the band
    // turns 0.12 radians a second and ((1 + sin a) / 2)^5 changes by at most 5 x 0.394 / 2 a
    // radian; its noise drifts 0.05 cells a second, weighing 0.45 with a slope of at most 1.5.
    constexpr double shaftRate = 0.12 * 5 * 0.394 / 2 + 0.05 * 0.45 * 1.5;
    const double dapple = 1 / dappleSpeed;
    // A term that is off takes the dapple's step: it never changes.
    const double fog = in.extra[1] > 0 ? 1 / fogSpeed : dapple;
    const double levels = 255 * shaftRate * double(in.shafts[3]) * double(std::max({ in.shafts[0], in.shafts[1], in.shafts[2] }));
    const double shafts = levels > 0 ? 1 / levels : dapple;
    const double shortest = std::min({ dapple, fog, shafts });
    auto whole = [shortest](double step) { return std::floor(step / shortest) * shortest; };
    return { whole(dapple), whole(fog), whole(shafts) };
}

TermTimes TimeSteps::at(double time) const
{
    auto start = [time](double step) { return std::floor(time / step) * step; };
    return { start(dapple), start(fog), start(shafts) };
}

Shader::Shader() : m_frame(std::make_unique<FrameState>()) { }
Shader::~Shader() = default;

void Shader::shade(const ShaderInputs& in, const TermTimes& times, const Image& source, Image& target, WorkerPool& pool)
{
    PixelBox whole { 0, 0, source.width, source.height };
    shade(in, times, source, target, pool, { &whole, 1 });
}

void Shader::shade(const ShaderInputs& in, const TermTimes& at, const Image& source, Image& target, WorkerPool& pool,
    std::span<const PixelBox> regions, bool targetKept)
{
    if (target.width != source.width || target.height != source.height) {
        target.width = source.width;
        target.height = source.height;
        target.pixels.assign(source.pixels.size(), 0);
    }
    if (source.empty())
        return;
    FrameState& frame = *m_frame;
    frame.resize(source.width, source.height);
    const bool fresh = frame.previousInputs != withoutCamera(in);
    frame.previousInputs = withoutCamera(in);
    if (fresh)
        prepareLook(frame, in);
    // Each term is made again when its time or the camera moved on; a term that is off never.
    const std::array<float, 3> times { float(at.dapple), float(at.fog), float(at.shafts) };
    const bool sameView = !fresh && frame.termsMadeFor && frame.termsMadeFor->second == in.cam;
    auto moves = [&](std::size_t term) { return !sameView || frame.termsMadeFor->first[term] != times[term]; };
    const NewTerms moving { moves(0), in.extra[1] > 0 && moves(1), in.shafts[3] != 0 && moves(2) };
    if (moving.any()) {
        prepareTime(frame, in, times, moving);
        frame.termsMadeFor = std::pair { times, in.cam };
    }
    // The target holds what the last call wrote, and so the art outside the regions is what it
    // shaded then.
    const bool continuing = targetKept && !fresh && frame.lastTarget == target.pixels.data();
    frame.lastTarget = target.pixels.data();
    takeChanges(frame, in, source, fresh, pool, continuing ? std::optional(regions) : std::nullopt);
    double staleShare = frame.markStale();
    // Where neither the art within reach nor the time terms changed, the output is what the
    // target holds.
    const bool onlyStale = continuing && !moving.any();

    // One thread costs the least time in all; when much of the art changed (a new look, the view
    // moved) the rows are spread over the pool to keep the frame short.
    static const Ring ring;
    parallelRows(pool, frame.height, staleShare > spreadShare ? rowsPerBand : frame.height, [&](int begin, int end) {
        for (int row = begin; row < end; ++row)
            shadeRow(frame, in, ring, times[2], moving, onlyStale, row, regions, source, target);
    });
}

std::shared_ptr<PostEffect> effect(const Light::Look& look, Vec2 artSize)
{
    auto shader = std::make_shared<Shader>();
    auto post = std::make_shared<PostEffect>();
    post->uniforms = shaderUniforms(look, artSize);
    // The slow terms are drawn at the start of their steps.
    const TimeSteps steps = timeSteps(shaderInputs(post->uniforms));
    post->reach = reach;
    post->timeChanges = [steps](double then, double now) { return steps.at(then) != steps.at(now); };
    post->function = [shader, steps](const PostEffectContext& context, const Image& source, Image& target) {
        shader->shade(shaderInputs(context.uniforms), steps.at(context.time), source, target, WorkerPool::shared(), context.regions,
            context.targetHoldsLastOutput);
    };
    return post;
}

}
