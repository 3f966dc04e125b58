#include "core/HalfWorld/Sway/Sway.h"

#include "platform/base/CpuFeatures.h"
#include "platform/stage/SameBits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <immintrin.h>

namespace dioravel::Sway {

namespace {

// The divisor of the bend is held at least this far from 0, so a base of 1 or more is still.
constexpr double minBendSpan = 0.01;
// Of the room the top's offset has before its reach steps, in texels, this much is not counted
// on: the wave's sines round a little differently at each time, the more the later it is.
constexpr double roundingRoom = 1e-3;

// The slow wave of two sines that every row of one sprite follows: each sine's rate a second,
// weight, and the share of the phase it is shifted by.
struct Sine {
    double rate;
    double weight;
    double phaseShare;
};
constexpr Sine slowSine { 1.05, 0.75, 1 };
constexpr Sine quickSine { 2.3, 0.25, 1.7 };
// The most the wave moves in a second.
constexpr double fastestWave = slowSine.rate * slowSine.weight + quickSine.rate * quickSine.weight;

// The wave at a time, and the sines it is made of.
struct WaveAt {
    double slow = 0;
    double quick = 0;
    double value = 0;

    // The wave at time 0 of phase 0.
    constexpr WaveAt() = default;
    WaveAt(double time, double phase)
        : slow(std::sin(time * slowSine.rate + phase * slowSine.phaseShare))
        , quick(std::sin(time * quickSine.rate + phase * quickSine.phaseShare))
        , value(slow * slowSine.weight + quick * quickSine.weight)
    {
    }
};

double wave(double time, double phase) { return WaveAt(time, phase).value; }

// Multiplying by it spreads a key's bits over the high ones, which pick a slot.
constexpr std::uint64_t spread = 0x9e3779b97f4a7c15u;

// The same, remembered per phase for the last time asked: a sprite's rows are drawn one after
// another, each asking for the same wave, and each frame asks for every sprite's wave now and at
// the frame before, which it worked out then. Phases that share a slot take turns in it.
const WaveAt& rememberedWaveAt(double time, double phase)
{
    // Made without code, so that the thread's copy is reached without a check.
    struct Last {
        double time = 0;
        double phase = 0;
        WaveAt wave;
    };
    constexpr int slotBits = 9;
    thread_local std::array<Last, std::size_t(1) << slotBits> remembered;
    Last& last = remembered[std::size_t((std::bit_cast<std::uint64_t>(phase) * spread) >> (64 - slotBits))];
    if (!sameBits(last.time, time) || !sameBits(last.phase, phase))
        last = { time, phase, WaveAt(time, phase) };
    return last.wave;
}

double rememberedWave(double time, double phase) { return rememberedWaveAt(time, phase).value; }

// Which way a sine at `angle` turns: the sign of its cosine, or 0 within a hair of where it turns
// back (or for an angle too large to place), where either way is taken as possible.
int turning(double angle)
{
    constexpr double turn = 2 * std::numbers::pi;
    constexpr double quarter = std::numbers::pi / 2;
    constexpr double hair = 1e-6;
    if (!(std::abs(angle) < 1e6))
        return 0;
    // Some whole turns off: the cosine is the same, but for the rounding of a few turns.
    const double within = std::abs(angle - turn * double(static_cast<long long>(angle / turn)));
    if (std::abs(within - quarter) < hair || std::abs(within - 3 * quarter) < hair)
        return 0;
    return within < quarter || within > 3 * quarter ? 1 : -1;
}

// How long from `time` a wave certainly moves up by less than `up` and down by less than `down`,
// reckoned from how fast and which way each of its sines turns now: a sine at angle a moves to
// within d^2 / 2 of sin a + d cos a as its angle turns by d.
double timeToMove(const WaveAt& now, double time, double phase, double up, double down)
{
    auto speed = [&](const Sine& sine, double value, int way) {
        const double fastest = sine.weight * sine.rate * std::sqrt(std::max(0.0, 1 - value * value));
        const int turns = turning(time * sine.rate + phase * sine.phaseShare);
        return turns == 0 || turns == way ? fastest : -fastest;
    };
    const double bend = (slowSine.weight * slowSine.rate * slowSine.rate + quickSine.weight * quickSine.rate * quickSine.rate) / 2;
    // The root of linear t + bend t^2 = room, in the form that does not lose digits.
    auto within = [bend](double linear, double room) {
        if (room == std::numeric_limits<double>::infinity())
            return room;
        const double root = std::sqrt(linear * linear + 4 * bend * room);
        return linear >= 0 ? 2 * room / (linear + root) : (root - linear) / (2 * bend);
    };
    return std::min(within(speed(slowSine, now.slow, 1) + speed(quickSine, now.quick, 1), up),
        within(speed(slowSine, now.slow, -1) + speed(quickSine, now.quick, -1), down));
}

// Whole texels, rounded with halves upward; a non-finite or absurd value moves a row off the
// texture, never into undefined casts.
int wholeTexels(double offset)
{
    const double half = offset + 0.5;
    // The floor, by truncation and one down where that rounded up: the same number, without
    // the call or the long sequence the processor's baseline needs for std::floor.
    if (half > -1e6 && half < 1e6) {
        const auto truncated = static_cast<long long>(half);
        return int(truncated) - int(double(truncated) > half);
    }
    return std::isfinite(half) ? (half > 0 ? 1000000 : -1000000) : 0;
}

// The whole texels the top edge reaches on a wave's value: the pose that every row takes, held
// until the top moves a whole texel, so that a sprite changes a few times a second rather than a
// row or two on almost every frame.
int reachOnWave(double wave, double amp)
{
    return wholeTexels(wave * amp);
}

// The whole texels the row at v moves in the pose of a reach. The further up from the base
// line, the further it moves: the shift never turns back along v.
int shiftOnReach(int reach, double v, double base)
{
    const double k = std::max(0.0, v - base) / std::max(minBendSpan, 1 - base);
    return wholeTexels(reach * k * k);
}

// The pose holds while the top's offset stays within the half texels around its reach: until the
// wave could have crossed the room to the nearer edge, at the speed its sines turn and speed up
// to, and never sooner than at the wave's greatest speed. From the end of that, the wave is looked
// at again, a few times while each look still buys a good stretch, as a reach that changes a few
// times a second would otherwise be asked after every few frames.
double reachHoldsUntil(const WaveAt& now, double time, double phase, double amp)
{
    const double size = std::abs(amp);
    const double speed = fastestWave * size;
    if (speed == 0)
        return std::numeric_limits<double>::infinity();
    if (!std::isfinite(speed))
        return time;
    constexpr int looksAtMost = 6;
    // A frame at 30 a second: a look that buys less rarely spares the next frame's ask.
    constexpr double shortestLook = 1.0 / 30;
    constexpr double never = std::numeric_limits<double>::infinity();
    const double reach = std::floor(now.value * amp + 0.5);
    // The offset never passes the amplitude, the sum of the sines' weights times it: an edge beyond
    // that is never crossed.
    const double top = reach + 0.5 - roundingRoom;
    const double foot = reach - 0.5 + roundingRoom;
    const bool topReached = top <= size;
    const bool footReached = foot >= -size;
    WaveAt at = now;
    double until = time;
    for (int look = 0; look < looksAtMost; ++look) {
        const double offset = at.value * amp;
        const double above = topReached ? top - offset : never;
        const double below = footReached ? offset - foot : never;
        const double room = std::min(above, below);
        if (!(room > 0))
            return until;
        if (room == never)
            return never;
        // The wave's rooms, up and down: a negative amplitude turns the offset over.
        const double up = (amp > 0 ? above : below) / size;
        const double down = (amp > 0 ? below : above) / size;
        const double stretch = std::max(room / speed, timeToMove(at, until, phase, up, down));
        until += stretch;
        if (stretch < shortestLook || !std::isfinite(until))
            return until;
        at = WaveAt(until, phase);
    }
    return until;
}

// A sprite's attributes, 0 when unset.
struct Bend {
    double base = 0;
    double phase = 0;
    double amp = 0;
    double width = 0;

    explicit Bend(std::span<const float> attributes)
    {
        // Every sprite of the effect sets all four: read them without a check each.
        if (attributes.size() >= 4) {
            base = attributes[0];
            phase = attributes[1];
            amp = attributes[2];
            width = attributes[3];
            return;
        }
        auto attribute = [&](std::size_t i) { return i < attributes.size() ? double(attributes[i]) : 0.0; };
        base = attribute(0);
        phase = attribute(1);
        amp = attribute(2);
        width = attribute(3);
    }
    // Without a width nothing moves.
    int reach(double wave) const { return width > 0 ? reachOnWave(wave, amp) : 0; }
};

// A sprite's rows in one pose, by the edges between texel rows: edge e lies at v = e / rows.
struct Wave {
    double base = 0;
    int reach = 0;
    int rows = 1;

    int at(int edge) const { return shiftOnReach(reach, double(edge) / rows, base); }
    // Adds the edges in (low, high] at which the shift steps to another value. It never turns
    // back along v, so a stretch whose ends agree holds no step: halving finds the few there are.
    void steps(int low, int lowShift, int high, int highShift, std::vector<int>& edges) const
    {
        if (lowShift == highShift)
            return;
        if (high - low == 1) {
            edges.push_back(high);
            return;
        }
        int middle = low + (high - low) / 2;
        int middleShift = at(middle);
        steps(low, lowShift, middle, middleShift, edges);
        steps(middle, middleShift, high, highShift, edges);
    }
};

// A sprite's pose at a time: the top's reach, and what turns it into each row's shift.
struct Pose {
    int reach = 0;
    double base = 0;
    double width = 0;

    int shift(double v) const { return shiftOnReach(reach, v, base); }
    // The same, looked at only where it may not be 0: at or below the base line a row never
    // moves, whatever the wave, and no row moves in the pose that reaches nowhere.
    int rowShift(float v) const { return v > base && reach != 0 ? shift(v) : 0; }
};

// The pose of the sprite asked about last, kept for the thread by its attributes' bits and the
// time: the compositor asks about a sprite's rows one after another, each with the same, and the
// look-up of the wave costs a row more than its shift.
struct KeptPose {
    struct Key {
        std::uint64_t attributes[2] {};
        std::uint64_t time = 0;

        bool operator==(const Key&) const = default;
    };
    Key key;
    Pose pose;

    static Key keyOf(const EffectContext& context)
    {
        // Every sprite of the effect sets all four; the words are copied whole, to stay in registers.
        std::uint64_t words[2] {};
        if (context.attributes.size() >= 4) {
            std::memcpy(&words[0], context.attributes.data(), sizeof(words[0]));
            std::memcpy(&words[1], context.attributes.data() + 2, sizeof(words[1]));
        } else if (!context.attributes.empty()) {
            std::memcpy(words, context.attributes.data(), context.attributes.size_bytes());
        }
        return { { words[0], words[1] }, std::bit_cast<std::uint64_t>(context.time) };
    }
};
// Made without code, so that the thread's copy is reached without a check; all zero, it is
// already the pose of zero attributes at time 0.
thread_local KeptPose keptPose;

// Out of line: the look-up that finds its pose kept, nearly every one, then saves nothing for it.
[[gnu::noinline]] const Pose& poseAnew(const EffectContext& context)
{
    const Bend bend(context.attributes);
    keptPose = { KeptPose::keyOf(context), { bend.reach(rememberedWave(context.time, bend.phase)), bend.base, bend.width } };
    return keptPose.pose;
}

[[gnu::always_inline]] inline const Pose& poseOf(const EffectContext& context)
{
    if (keptPose.key == KeptPose::keyOf(context))
        return keptPose.pose;
    return poseAnew(context);
}

static_assert(sizeof(TexCoord) == 8 && sizeof(Pixel) == 4);

// The texels of `row` (of a texture `width` texels wide) under the coordinates moved back by
// `du`, clear where that leaves the texture, four pixels at a time with the arithmetic of the
// effect's loop lane by lane: from the first, up to a block that holds another v than the
// row's. How many it wrote.
[[gnu::target("avx2")]] std::size_t shiftedTexelsWide(const std::uint8_t* row, int width, std::span<const TexCoord> coords, float v,
    double du, std::span<Pixel> out)
{
    const __m256d shift = _mm256_set1_pd(du);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d one = _mm256_set1_pd(1);
    const __m256d columns = _mm256_set1_pd(width);
    const __m256d last = _mm256_set1_pd(width - 1);
    const __m256i rowV = _mm256_set1_epi32(std::bit_cast<int>(v));
    // The even 32-bit lanes of a register, in the low half: a block's u, or the low words of its
    // four 64-bit masks.
    const __m256i evens = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    // The odd floats of a block, its v.
    constexpr int vLanes = 0xAA;
    std::size_t i = 0;
    for (; i + 4 <= coords.size(); i += 4) {
        __m256 pairs = _mm256_loadu_ps(&coords[i].u);
        if ((_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_castps_si256(pairs), rowV))) & vLanes) != vLanes)
            break;
        __m256d u = _mm256_sub_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(_mm256_permutevar8x32_ps(pairs, evens))), shift);
        __m256d inside = _mm256_and_pd(_mm256_cmp_pd(u, zero, _CMP_GE_OQ), _mm256_cmp_pd(u, one, _CMP_LE_OQ));
        // As columnAt(float(u)): the float's texel, held inside the row (never reached out of
        // range for a u inside, and taken for nothing outside).
        __m256d at = _mm256_floor_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_cvtpd_ps(u)), columns));
        __m128i column = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(at, zero), last));
        __m128i texels = _mm_i32gather_epi32(reinterpret_cast<const int*>(row), column, 4);
        __m128i kept = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(inside), evens));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&out[i]), _mm_and_si128(texels, kept));
    }
    return i;
}

// Per texel row of a texture, from its top: the first and the last column k (-1 ... width - 1)
// at which texel k differs from texel k + 1, a texel off the texture being clear; first > last
// where the row is one colour throughout. A row that showed its texels moved by any shift from
// lo to hi shows the same texel at every column outside first + lo + 1 ... last + hi.
struct RowEdges {
    int first = 0;
    int last = -1;
};

// Found once a texture and kept for the thread's next frames: props share a few textures, and
// their poses change many times a second.
const std::vector<RowEdges>& rowEdgesOf(const Texture& texture)
{
    struct Kept {
        std::uint64_t serial = 0;
        std::vector<RowEdges> rows;
    };
    constexpr std::size_t keptAtMost = 64;
    thread_local std::vector<Kept> kept;
    thread_local std::size_t replaced = 0;
    for (const Kept& one : kept) {
        if (one.serial == texture.serial())
            return one.rows;
    }
    Kept made { texture.serial(), std::vector<RowEdges>(std::size_t(texture.height())) };
    const int width = texture.width();
    for (int y = 0; y < texture.height(); ++y) {
        const std::uint8_t* row = texture.row(y);
        auto texel = [&](int x) {
            std::uint32_t value = 0;
            if (x >= 0 && x < width)
                std::memcpy(&value, row + std::size_t(x) * 4, 4);
            return value;
        };
        RowEdges& edges = made.rows[std::size_t(y)];
        for (int k = -1; k < width; ++k) {
            if (texel(k) == texel(k + 1))
                continue;
            if (edges.first > edges.last)
                edges.first = k;
            edges.last = k;
        }
    }
    if (kept.size() < keptAtMost) {
        kept.push_back(std::move(made));
        return kept.back().rows;
    }
    replaced = (replaced + 1) % keptAtMost;
    kept[replaced] = std::move(made);
    return kept[replaced].rows;
}

// The parts of a sprite's unit square that moved rows change, rising: rows that meet make one
// band across the columns any of them changes. A band costs its drawing far more than a few
// pixels more of it: one band over what bands of fewer rows would cover more closely.
struct MovedRows {
    const TextureSampler& texture;
    const int rows;
    std::vector<Rect>& changed;
    const std::vector<RowEdges>* edges = texture.texture() ? &rowEdgesOf(*texture.texture()) : nullptr;
    int bandStart = 0;
    int bandEnd = 0;
    int left = 0;
    int right = 0;

    // Rows [first, end) (from the bottom), each shown moved by any shift from lo to hi.
    void add(int first, int end, int lo, int hi)
    {
        const int width = texture.width();
        for (int row = first; row < end; ++row) {
            int from = 0;
            int to = width;
            if (edges) {
                const RowEdges& edge = (*edges)[std::size_t(rows - 1 - row)];
                from = std::max(0, edge.first + lo + 1);
                to = std::min(width, edge.last + hi + 1);
            }
            if (from >= to)
                continue;
            if (bandEnd > bandStart && row <= bandEnd) {
                bandEnd = std::max(bandEnd, row + 1);
                left = std::min(left, from);
                right = std::max(right, to);
                continue;
            }
            finish();
            bandStart = row;
            bandEnd = row + 1;
            left = from;
            right = to;
        }
    }
    void finish()
    {
        if (bandEnd > bandStart) {
            const double width = texture.width();
            changed.push_back({ left / width, double(bandStart) / rows, (right - left) / width, double(bandEnd - bandStart) / rows });
        }
        bandEnd = bandStart;
    }
};

// All that decides what a sprite's pose change changed: its texture (by serial, 0 for a plain
// colour), its base line's bits and the top's reach before and now.
struct PoseChange {
    std::uint64_t texture = 0;
    std::uint64_t base = 0;
    int before = 0;
    int now = 0;

    bool operator==(const PoseChange&) const = default;
};

// The bands of texel rows whose shift a pose change changed: a row keeps its look when its shift
// is one and the same along it at both poses.
void addMovedBands(const PoseChange& change, const TextureSampler& texture, double base, std::vector<Rect>& changed)
{
    const int rows = texture.height();
    const Wave before { base, change.before, rows };
    const Wave now { base, change.now, rows };
    // Rows wholly below the base line never move: start at the one that holds it.
    const int lowest = clampToInt(std::floor(base * rows) - 1, 0, rows);
    const int nowLow = now.at(lowest);
    const int beforeLow = before.at(lowest);
    const int nowHigh = now.at(rows);
    const int beforeHigh = before.at(rows);
    if (nowLow == nowHigh && beforeLow == beforeHigh && nowLow == beforeLow)
        return;
    thread_local std::vector<int> steps;
    steps.clear();
    now.steps(lowest, nowLow, rows, nowHigh, steps);
    before.steps(lowest, beforeLow, rows, beforeHigh, steps);
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    // Between steps both shifts hold: those rows moved when the two differ. The row below a step
    // takes, along its height, any shift from those at its foot to those at the step. Each moved
    // row changes only between the texel edges its shifts carry along.
    MovedRows moved { texture, rows, changed };
    int from = lowest;
    for (std::size_t i = 0; i <= steps.size(); ++i) {
        const int to = i < steps.size() ? steps[i] : rows;
        const int nowShift = now.at(from);
        const int beforeShift = before.at(from);
        const bool step = i < steps.size();
        if (nowShift != beforeShift)
            moved.add(from, step ? to - 1 : to, std::min(nowShift, beforeShift), std::max(nowShift, beforeShift));
        if (step) {
            const int nowTop = now.at(to);
            const int beforeTop = before.at(to);
            moved.add(to - 1, to, std::min({ nowShift, beforeShift, nowTop, beforeTop }), std::max({ nowShift, beforeShift, nowTop, beforeTop }));
        }
        from = to;
    }
    moved.finish();
}

// The same, kept for the thread by the change: props share textures, base lines and reaches, so a
// pose change of one is one of many. Changes that share a slot take turns in it; an empty slot's,
// from no reach to the same, is never asked for.
const std::vector<Rect>& rememberedBands(const PoseChange& change, const TextureSampler& texture, double base)
{
    struct Kept {
        PoseChange change;
        std::vector<Rect> bands;
    };
    constexpr int slotBits = 8;
    thread_local std::array<Kept, std::size_t(1) << slotBits> kept;
    const std::uint64_t reaches = std::uint64_t(std::uint32_t(change.before)) << 32 | std::uint32_t(change.now);
    const std::uint64_t mixed = ((change.texture * spread ^ change.base) * spread ^ reaches) * spread;
    Kept& slot = kept[std::size_t(mixed >> (64 - slotBits))];
    if (!(slot.change == change)) {
        slot.change = change;
        slot.bands.clear();
        addMovedBands(change, texture, base, slot.bands);
    }
    return slot.bands;
}

}

int shift(double time, double v, double base, double phase, double amp)
{
    return shiftOnReach(reachOnWave(wave(time, phase), amp), v, base);
}

std::shared_ptr<Effect> effect()
{
    static const std::shared_ptr<Effect> shared = [] {
        auto made = std::make_shared<Effect>();
        made->attributes.assign(std::begin(attributes), std::end(attributes));
        made->function = [](const EffectContext& context, std::span<const TexCoord> coords, std::span<Pixel> out) {
            if (coords.empty())
                return;
            const Pose& pose = poseOf(context);
            // One row of the sprite shares its v: the shift is worked out once per output row.
            const int texels = pose.shift(coords.front().v);
            const double du = texels != 0 ? texels / pose.width : 0;
            // The texel row of the common v, found once; a pixel of another v samples afresh.
            const float v = coords.front().v;
            const std::uint8_t* row = context.texture.rowAt(v);
            std::size_t i = 0;
            if (row && CpuFeatures::hasAvx2())
                i = shiftedTexelsWide(row, context.texture.width(), coords, v, du, out);
            for (; i < coords.size(); ++i) {
                const double u = coords[i].u - du;
                if (!(u >= 0 && u <= 1)) {
                    out[i] = {};
                } else if (row && sameBits(coords[i].v, v)) {
                    const std::uint8_t* texel = row + context.texture.columnAt(float(u)) * 4;
                    out[i] = { texel[0], texel[1], texel[2], texel[3] };
                } else {
                    out[i] = context.texture.sample(float(u), coords[i].v);
                }
            }
        };
        made->holdsUntil = [](const EffectContext& context) {
            const Bend bend(context.attributes);
            if (!(bend.width > 0))
                return std::numeric_limits<double>::infinity();
            return reachHoldsUntil(rememberedWaveAt(context.time, bend.phase), context.time, bend.phase, bend.amp);
        };
        // Rows that do not move show the texture as it is, drawn as a plain sprite.
        made->showsTexture = [](const EffectContext& context, float v) { return poseOf(context).rowShift(v) == 0; };
        // Every row is its texture moved by whole texels, when the width the shift counts in is the
        // texture's.
        made->shiftsTexture = [](const EffectContext& context, float v) -> std::optional<int> {
            const Pose& pose = poseOf(context);
            const int texels = pose.rowShift(v);
            if (texels != 0 && pose.width != context.texture.width())
                return std::nullopt;
            return texels;
        };
        // The bands of texel rows whose shift changed: a row keeps its look when its shift is
        // one and the same along it at both times.
        made->changes = [](const EffectContext& context, double since, std::vector<Rect>& changed) {
            const Bend bend(context.attributes);
            const Texture* texture = context.texture.texture();
            const PoseChange change { texture ? texture->serial() : 0, std::bit_cast<std::uint64_t>(bend.base),
                bend.reach(rememberedWave(since, bend.phase)), bend.reach(rememberedWave(context.time, bend.phase)) };
            // The same pose, every row as it was.
            if (change.before == change.now)
                return;
            const std::vector<Rect>& bands = rememberedBands(change, context.texture, bend.base);
            changed.insert(changed.end(), bands.begin(), bands.end());
        };
        return std::shared_ptr<Effect>(std::move(made));
    }();
    return shared;
}

}
