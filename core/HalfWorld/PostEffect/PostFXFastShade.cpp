#include "core/HalfWorld/PostEffect/PostFXShader.h"

#include "core/HalfWorld/PostEffect/PostFXFinish.h"
#include "core/HalfWorld/PostEffect/PostFXFrameState.h"
#include "core/HalfWorld/PostEffect/PostFXKeptTerms.h"
#include "core/HalfWorld/PostEffect/PostFXShaderMath.h"
#include "core/HalfWorld/PostEffect/PostFXVignette.h"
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
    for (int level = 0; level < 256; ++level)
        frame.sharpGrade[std::size_t(level)] = frame.grade[std::size_t(level * 13)];
    frame.bloomFrom = 0;
    while (frame.bloomFrom < 256 && !(float(frame.bloomFrom) / 255.0f - in.fx[1] > 0))
        ++frame.bloomFrom;
    frame.lightsKeepColour = in.grade[0] <= 0.9f;
    double coefficient = 1;
    for (int k = 0; k < 5; ++k) {
        coefficient *= (double(gamma) - k) / (k + 1);
        frame.liftSeries[std::size_t(k)] = float(coefficient);
    }
    const auto rows = std::size_t(frame.height);
    frame.blurred.assign(rows, false);
    frame.spiralDx.resize(rows);
    frame.spiralDy.resize(rows);
    frame.blurSpans.assign(rows, {});
    for (std::size_t row = 0; row < rows; ++row) {
        const float v = (float(frame.height - 1 - int(row)) + 0.5f) / float(frame.height);
        const float band = blurBand(v, in.focus[0], in.focus[1]);
        frame.blurred[row] = band > blurStart;
        const float radius = band * band * in.fx[3] + band * 0.3f;
        for (int i = 0; i < spiralSamples; ++i) {
            int& dx = frame.spiralDx[row][std::size_t(i)];
            int& dy = frame.spiralDy[row][std::size_t(i)];
            spiralOffset(i, radius, dx, dy);
            FrameState::SampleSpan& span = frame.blurSpans[row][std::size_t(std::clamp(dy, -reach, reach) + reach)];
            span = span.lowDx > span.highDx ? FrameState::SampleSpan { dx, dx } : FrameState::SampleSpan { std::min(span.lowDx, dx), std::max(span.highDx, dx) };
        }
    }
    frame.blurredNear.assign(rows, false);
    for (std::size_t row = 0; row < rows; ++row)
        for (std::size_t r = row - std::min<std::size_t>(row, reach); r < std::min(rows, row + reach + 1); ++r)
            if (frame.blurred[r])
                frame.blurredNear[row] = true;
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
    // The time terms are worked out in whole blocks, up to the kept stride.
    const int width = frame.keptStride, height = frame.height;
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
    for (int row = 0; row < height; ++row) {
        const float wy = float(height - 1 - row) + in.cam[1];
        const double angle = -(double(wy) * 0.9 * 0.045) + 0.12 * double(t);
        frame.shaftRowSin[std::size_t(row)] = float(std::sin(angle));
        frame.shaftRowCos[std::size_t(row)] = float(std::cos(angle));
    }
    float py = 0.05f * t;
    float iy = std::floor(py);
    frame.shaftWeightY = smoothFraction(py - iy);
    frame.shaftFirst = low;
    frame.shaftLattice.resize(std::size_t(high - low + 1));
    for (int k = low; k <= high; ++k)
        frame.shaftLattice[std::size_t(k - low)] = mix(hash2(float(k), iy), hash2(float(k), iy + 1), frame.shaftWeightY);
}

// Runs of pixels of a row that differ from what it held, fewer than this many apart taken as one
// (stale pixels are marked in blocks of as many).
constexpr int changeGap = 8;
// Runs of stale pixels fewer than this many apart are made again as one.
constexpr int staleGap = 32;

// Calls f(low, high) for each run of pixels of a row that differ between now and was.
template<class F>
void forEachChange(const Packed* now, const Packed* was, int width, F f)
{
    constexpr int block = 8;
    int x = 0;
    while (x < width) {
        // Most pixels are the same: blocks of them are passed over whole.
        for (; x + block <= width; x += block) {
            std::uint64_t a[block / 2], b[block / 2];
            std::memcpy(a, now + x, sizeof a);
            std::memcpy(b, was + x, sizeof b);
            if (((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3])) != 0)
                break;
        }
        while (x < width && now[x] == was[x])
            ++x;
        if (x >= width)
            return;
        // The run goes on while the changeGap pixels after its last change hold another: the
        // last of them is its new last.
        static_assert(changeGap == block, "the pixels after a run's last change are compared as one block");
        int low = x, last = x;
        while (last + changeGap < width) {
            std::uint64_t a[block / 2], b[block / 2];
            std::memcpy(a, now + last + 1, sizeof a);
            std::memcpy(b, was + last + 1, sizeof b);
            if (((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3])) == 0)
                break;
            int next = last + changeGap;
            while (now[next] == was[next])
                --next;
            last = next;
        }
        // Near the row's end, pixel by pixel.
        if (last + changeGap >= width)
            for (x = last + 1; x < width; ++x)
                if (now[x] != was[x])
                    last = x;
        f(low, last + 1);
        x = last + 1;
    }
}

// Whether a colour channel of the pixels changed from or to a level that gives bloom: only that
// changes what they give to their neighbours' bloom, or whether their row gives any.
bool bloomChanges(const Packed* now, const Packed* was, int n, int from)
{
    for (int x = 0; x < n; ++x) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = int(now[x] >> shift & 0xff), b = int(was[x] >> shift & 0xff);
            if (a != b && std::max(a, b) >= from)
                return true;
        }
    }
    return false;
}

// Whether any colour channel of the pixels gives bloom.
bool anyBlooms(const Packed* pixels, int n, int from)
{
    for (int x = 0; x < n; ++x) {
        Packed p = pixels[x];
        if (int(p & 0xff) >= from || int(p >> 8 & 0xff) >= from || int(p >> 16 & 0xff) >= from)
            return true;
    }
    return false;
}

// The pixels that changed since the last frame, copied into colour planes with clamped margins,
// with what each pixel gives to its neighbours' bloom, and the pixels whose kept terms read them
// marked stale. Comparing rows costs little, and most frames change few rows: those run on this
// thread. With `within`, only its pixels can have changed.
void takeChanges(FrameState& frame, const ShaderInputs& in, const Image& source, bool fresh, WorkerPool& pool, const RowMarks* within)
{
    frame.stale.clear();
    const float bloomThreshold = in.fx[1];
    auto rowBlooms = [&frame, bloomThreshold](int row) {
        std::uint8_t brightest = 0;
        for (int k = 0; k < 3; ++k) {
            const std::uint8_t* plane = frame.planes[std::size_t(k)].data() + std::size_t(row) * std::size_t(frame.stride);
            brightest = std::max(brightest, *std::max_element(plane, plane + frame.stride));
        }
        frame.rowBlooms[std::size_t(row)] = float(brightest) / 255.0f - bloomThreshold > 0;
    };
    const std::size_t rowBytes = std::size_t(frame.width) * 4;
    if (fresh) {
        parallelRows(pool, frame.height, rowsPerBand * 4, [&](int begin, int end) {
            for (int row = begin; row < end; ++row) {
                std::memcpy(frame.previous.data() + std::size_t(row) * rowBytes, source.pixel(0, row), rowBytes);
                frame.copyColumns(row, source.pixel(0, row), 0, frame.width, bloomThreshold, true);
                rowBlooms(row);
            }
        });
        frame.stale.markAll();
        return;
    }
    for (int row = 0; row < frame.height; ++row) {
        const std::uint8_t* in8 = source.pixel(0, row);
        std::uint8_t* was = frame.previous.data() + std::size_t(row) * rowBytes;
        const auto* now = reinterpret_cast<const Packed*>(in8);
        auto* before = reinterpret_cast<Packed*>(was);
        // Whether a level that gives bloom came or went in the row, and whether one came.
        bool bloomChanged = false, bloomCame = false;
        auto take = [&](int low, int high) {
            // Most rows do not change at all: one comparison of the whole part tells.
            if (std::memcmp(now + low, before + low, std::size_t(high - low) * 4) == 0)
                return;
            forEachChange(now + low, before + low, high - low, [&](int first, int end) {
                first += low;
                end += low;
                const bool blooms = bloomChanges(now + first, before + first, end - first, frame.bloomFrom);
                bloomChanged = bloomChanged || blooms;
                bloomCame = bloomCame || (blooms && anyBlooms(now + first, end - first, frame.bloomFrom));
                std::memcpy(before + first, now + first, std::size_t(end - first) * 4);
                frame.copyColumns(row, in8, first, end, bloomThreshold, blooms);
                frame.markStale(row, first, end, blooms);
            });
        };
        if (within)
            within->forEachRun(row, 1, take);
        else
            take(0, frame.width);
        // Only a row where levels that give bloom went and none came is looked over again.
        if (bloomCame)
            frame.rowBlooms[std::size_t(row)] = 1;
        else if (bloomChanged)
            rowBlooms(row);
    }
}

// Marks the tiles of a row's columns [low, low + n) whose pixels differ between now and was.
void markShown(FrameState& frame, int row, int low, const Packed* now, const Packed* was, int n)
{
    constexpr int side = Damage::tileSide;
    static_assert(side * sizeof(Packed) == 2 * sizeof(std::uint64_t), "a tile of a row is compared as two words");
    if (std::memcmp(now, was, std::size_t(n) * sizeof(Packed)) == 0)
        return;
    int runStart = -1, runEnd = -1;
    auto note = [&](int tile) {
        if (runEnd != tile) {
            if (runStart >= 0)
                frame.shown.mark(row, runStart, runEnd);
            runStart = tile;
        }
        runEnd = tile + 1;
    };
    auto differs = [&](int x, int end) {
        Packed bits = 0;
        for (int i = x; i < end; ++i)
            bits |= now[i] ^ was[i];
        return bits != 0;
    };
    // The part of a tile before the first whole one, the whole tiles, and the part after them.
    const int head = std::min(n, (side - low % side) % side);
    if (head > 0 && differs(0, head))
        note(low / side);
    int x = head;
    for (; x + side <= n; x += side) {
        std::uint64_t a[2], b[2];
        std::memcpy(a, now + x, sizeof a);
        std::memcpy(b, was + x, sizeof b);
        if (((a[0] ^ b[0]) | (a[1] ^ b[1])) != 0)
            note((low + x) / side);
    }
    if (x < n && differs(x, n))
        note((low + x) / side);
    if (runStart >= 0)
        frame.shown.mark(row, runStart, runEnd);
}

// One row: the kept terms made again where they read art that changed, and the finish of the
// regions' columns into the target; with `onlyStale`, only of the columns whose kept terms were made
// again, since the target holds the others' output. With `marking`, the tiles whose pixels the
// finish changed are marked shown; with `onlyStale`, all the tiles it finished.
void shadeRow(FrameState& frame, const ShaderInputs& in, const Ring& ring, bool onlyStale, bool marking, int row, Image& target)
{
    // A row with nothing stale has nothing to finish either.
    if (onlyStale && !frame.stale.any(row))
        return;
    const int width = frame.width;
    // Each thread keeps its rows' scratch from frame to frame.
    thread_local RowScratch scratch;
    scratch.resize(frame.keptStride);
    if (frame.stale.any(row)) {
        scratch.runs.clear();
        frame.stale.forEachRun(row, staleGap, [&](int low, int high) { scratch.runs.push_back({ low, high }); });
        // A frame that finishes only the stale pixels reads their terms at once, and no frame does
        // again before one that finishes more: they are made in the scratch's row, unkept, and
        // made again when a frame finishes more, once for the many frames most of them changed in.
        keepTerms(frame, in, ring, scratch, row, !onlyStale);
        if (onlyStale)
            frame.unkept.add(row, frame.stale);
    }

    const bool fogOn = in.extra[1] > 0;
    const bool shaftsOn = in.shafts[3] != 0;
    float* lifted = scratch.lifted.data();
    float* fogAmount = fogOn ? scratch.fogAmount.data() : nullptr;
    float* shine = shaftsOn ? scratch.shine.data() : nullptr;

    const float v = (float(frame.height - 1 - row) + 0.5f) / float(frame.height);
    const float hazeAt = in.haze[3] * smoothstep(0.55f, 1, v);
    auto* out = reinterpret_cast<Packed*>(target.pixel(0, row));
    // The art as taken, which the source is: its rows run on into the next, and the last into a
    // block more.
    const auto* art = reinterpret_cast<const Packed*>(frame.previous.data()) + std::size_t(row) * std::size_t(width);
    const float* vignetteAmounts = scratch.vignette.data();
    Packed* finished = scratch.finished.data();
    // Finishing only stale pixels, telling which of them changed the output would compare rows of
    // the target that lie cold, which costs more than showing the few tiles whose output stayed:
    // all the tiles finished are marked. Where the time terms stepped, the regions may cover the
    // whole view, of which a small part changes, and the changed tiles are found.
    const bool markExactly = marking && !onlyStale;
    // Whole blocks, as the vectors take them, of which the target takes [left, right).
    auto finish = [&](int left, int right) {
        const int low = left & -staleBlock, high = (right + staleBlock - 1) & -staleBlock;
        // Finishing only stale pixels, the kept terms' row holds their vignette already.
        if (!onlyStale)
            vignetteRow(width, float(width) / float(frame.height), v, low, high - low, scratch.vignette.data() + low,
                frame.vignetteClear[std::size_t(row)]);
        frame.timeTerms(in, row, low, high, lifted, fogAmount, shine);
        const KeptRow kept = onlyStale ? scratch.keptRow(low) : frame.keptRow(row, low);
        Finish { in, high - low, hazeAt }.run(fogOn, kept, lifted + low, (fogOn ? fogAmount : scratch.zeros.data()) + low,
            (shaftsOn ? shine : scratch.zeros.data()) + low, vignetteAmounts + low, art + low, finished + low);
        if (markExactly)
            markShown(frame, row, left, finished + left, out + left, right - left);
        else if (marking)
            frame.shown.mark(row, left / Damage::tileSide, (right + Damage::tileSide - 1) / Damage::tileSide);
        std::copy(finished + left, finished + right, out + left);
    };
    // Columns of the stale runs outside the regions, joined to them, hold kept and time terms as
    // they were, and so the output the target holds.
    if (onlyStale)
        frame.stale.forEachRun(row, staleGap, finish, &frame.regions);
    else
        frame.regions.forEachRun(row, 1, finish);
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
    // A step of one pixel or one level changes about a third of the picture by one level, which
    // does not show: each term steps on when it may have moved by this many of them.
    constexpr double perStep = 2;
    const double dapple = perStep / dappleSpeed;
    // A term that is off takes the dapple's step: it never changes.
    const double fog = in.extra[1] > 0 ? perStep / fogSpeed : dapple;
    const double levels = 255 * shaftRate * double(in.shafts[3]) * double(std::max({ in.shafts[0], in.shafts[1], in.shafts[2] }));
    const double shafts = levels > 0 ? perStep / levels : dapple;
    const double shortest = std::min({ dapple, fog, shafts });
    auto whole = [shortest](double step) { return std::floor(step / shortest) * shortest; };
    return { whole(dapple), whole(fog), whole(shafts) };
}

TermTimes TimeSteps::at(double time) const
{
    auto start = [time](double step) { return std::floor(time / step) * step; };
    return { start(dapple), start(fog), start(shafts) };
}

Shader::Shader()
    : m_frame(std::make_unique<FrameState>())
{
}
Shader::~Shader() = default;

void Shader::shade(const ShaderInputs& in, const TermTimes& times, const Image& source, Image& target, WorkerPool& pool)
{
    PixelBox whole { 0, 0, source.width, source.height };
    shade(in, times, source, target, pool, { &whole, 1 });
}

void Shader::shade(const ShaderInputs& in, const TermTimes& at, const Image& source, Image& target, WorkerPool& pool,
    std::span<const PixelBox> regions, bool targetKept, Damage* changes, std::optional<std::span<const PixelBox>> sourceChanges)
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
    auto markBoxes = [&frame](RowMarks& marks, std::span<const PixelBox> boxes) {
        marks.clear();
        for (const PixelBox& box : boxes)
            for (int row = std::max(0, box.top); row < std::min(frame.height, box.bottom); ++row)
                marks.mark(row, box.left, box.right);
    };
    markBoxes(frame.regions, regions);
    // The art that may have changed is compared with what it was; the regions reach further.
    const RowMarks* changed = nullptr;
    if (continuing) {
        changed = &frame.regions;
        if (sourceChanges) {
            markBoxes(frame.sourceChanges, *sourceChanges);
            changed = &frame.sourceChanges;
        }
    }
    takeChanges(frame, in, source, fresh, pool, changed);
    // Where neither the art within reach nor the time terms changed, the output is what the
    // target holds.
    const bool onlyStale = continuing && !moving.any();
    // A frame that finishes more than the stale pixels reads kept terms: those unkept are made again.
    if (!onlyStale) {
        for (int row = 0; row < frame.height; ++row)
            frame.stale.add(row, frame.unkept);
        frame.unkept.clear();
    }
    const double staleShare = frame.stale.blockShare();

    // One thread costs the least time in all; when much of the art changed (a new look, the view
    // moved) the rows are spread over the pool to keep the frame short.
    static const Ring ring;
    parallelRows(pool, frame.height, staleShare > spreadShare ? rowsPerBand : frame.height, [&](int begin, int end) {
        for (int row = begin; row < end; ++row)
            shadeRow(frame, in, ring, onlyStale, changes != nullptr, row, target);
    });
    if (!changes)
        return;
    // A box for each run of tiles changed in any row of a row of tiles.
    constexpr int side = Damage::tileSide;
    for (int top = 0; top < frame.height; top += side)
        frame.shown.forEachRunOf(top, top + side, 1, [&](int low, int high) { changes->add({ low * side, top, high * side, top + side }); });
    frame.shown.clear();
}

std::shared_ptr<PostEffect> effect(const Light::Look& look, Vec2 artSize)
{
    auto shader = std::make_shared<Shader>();
    auto post = std::make_shared<PostEffect>();
    post->uniforms = shaderUniforms(look, artSize);
    // The slow terms are drawn at the start of their steps.
    const TimeSteps steps = timeSteps(shaderInputs(post->uniforms));
    post->reach = reach;
    post->marksChanges = true;
    post->timeChanges = [steps](double then, double now) { return steps.at(then) != steps.at(now); };
    post->function = [shader, steps](const PostEffectContext& context, const Image& source, Image& target) {
        shader->shade(shaderInputs(context.uniforms), steps.at(context.time), source, target, WorkerPool::shared(), context.regions,
            context.targetHoldsLastOutput, context.changes, context.sourceChanges);
    };
    return post;
}

}
