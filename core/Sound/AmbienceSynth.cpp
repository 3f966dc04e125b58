#include "core/Sound/AmbienceSynth.h"

#include "core/Sound/SoundMath.h"
#include "platform/base/CpuFeatures.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numbers>
#include <utility>

namespace dioravel {

namespace {

template<class T>
void onePole(T& y, T x, double k)
{
    y += (x - y) * k;
}

// Both sides' numbers side by side: the two do the same steps on their own values.
using Sides = Lanes<2>;

Sides sides(double left, double right) { return Sides { left, right }; }

// Slow sines side by side (the rain's swell, the wind's wobble) as phasors turned a step each
// frame, set from their phases at the start of a block.
struct SlowWaves {
    Sides c, s, stepC, stepS;

    SlowWaves(Sides phase, Sides step)
    {
        const auto cs = sinTurnsEach<Sides, 4>({ phase + 0.25, phase, step + 0.25, step });
        c = cs[0];
        s = cs[1];
        stepC = cs[2];
        stepS = cs[3];
    }
    // sin of the phases one step on.
    Sides turn()
    {
        const Sides next = c * stepC - s * stepS;
        s = s * stepC + c * stepS;
        c = next;
        return s;
    }
};

// `frames` mixed frames times `gain`, parted into each side's floats; two frames at a time, each
// value by the one product and rounding a frame alone takes.
void writeSides(float* left, float* right, const Sides* mixed, int frames, double gain)
{
    int i = 0;
    for (; i + 2 <= frames; i += 2) {
        Lanes<4> two;
        std::memcpy(&two, mixed + i, sizeof two);
        const FloatLanes<4> scaled = __builtin_convertvector(gain * two, FloatLanes<4>);
        left[i] = scaled[0];
        right[i] = scaled[1];
        left[i + 1] = scaled[2];
        right[i + 1] = scaled[3];
    }
    if (i < frames) {
        left[i] = float(gain * mixed[i][0]);
        right[i] = float(gain * mixed[i][1]);
    }
}

// 2 sin x for the wind bands' small angles (below about 0.6, where the series' next term is
// under 10^-10 of it).
Sides twiceSinOfSmall(Sides x)
{
    const Sides x2 = x * x;
    return 2 * x * (1 + x2 * (-1.0 / 6 + x2 * (1.0 / 120 + x2 * (-1.0 / 5040 + x2 * (1.0 / 362880)))));
}

}

AmbienceSynth::AmbienceSynth(double sampleRate, const SoundControls& controls)
    : m_sr(sampleRate)
    , m_dt(1 / sampleRate)
    , m_c(controls)
{
}

namespace {

// Drops k ... k + N - 1 of the rows one frame on, each drop's sound added to `out` in turn by the
// very operations one drop alone takes; gives which fell silent. Lanes past the sounding drops hold
// resting drops, whose +0 leaves `out` as it is (`out` begins at +0, so it is never -0).
template<int N, class Rows, std::size_t... J>
[[gnu::always_inline]] inline LaneMask<N> stepDropLanes(Rows& d, int k, const double* noise, double rainLevel, Sides& out,
    std::index_sequence<J...>)
{
    using V = Lanes<N>;
    auto at = [k](auto& row) { return row.data() + k; };
    auto load = [&](auto& row) {
        V v;
        std::memcpy(&v, at(row), sizeof v);
        return v;
    };
    V n;
    std::memcpy(&n, noise, sizeof n);
    const V f = load(d.f), env = load(d.env);
    const V low = load(d.low) + f * load(d.band);
    const V band = load(d.band) + f * (n * env - low - load(d.q) * load(d.band));
    const V nextEnv = env * load(d.mul);
    const V level = band * load(d.amp) * rainLevel;
    const V left = level * load(d.gl), right = level * load(d.gr);
    std::memcpy(at(d.low), &low, sizeof low);
    std::memcpy(at(d.band), &band, sizeof band);
    std::memcpy(at(d.env), &nextEnv, sizeof nextEnv);
    if constexpr (N == 4) { // the drops' sides paired by two shuffles rather than one by one
        const V even = __builtin_shufflevector(left, right, 0, 4, 2, 6), odd = __builtin_shufflevector(left, right, 1, 5, 3, 7);
        out += __builtin_shufflevector(even, even, 0, 1);
        out += __builtin_shufflevector(odd, odd, 0, 1);
        out += __builtin_shufflevector(even, even, 2, 3);
        out += __builtin_shufflevector(odd, odd, 2, 3);
    } else {
        ((out += Sides { left[J], right[J] }), ...);
    }
    return nextEnv < 0.001;
}

}

template<int dropLanes>
[[gnu::always_inline]] inline void AmbienceSynth::stepDrops(Sides& out, double rainLevel, DrawsAhead::Reader& draws)
{
    static_assert(dropLanes <= restingLanes + 1, "a frame's last lanes of drops reach no further than the rows");
    DropRows& d = m_drops;
    const int count = d.count;
    const double* const noise = draws.noises(count); // a draw for each drop, in row order
    LaneMask<dropLanes> ended {};
    for (int k = 0; k < count; k += dropLanes)
        ended |= stepDropLanes<dropLanes>(d, k, noise + k, rainLevel, out,
            std::make_index_sequence<std::size_t(dropLanes)>());
    if (!anyLane<dropLanes>(ended))
        return;
    for (int k = count - 1; k >= 0; --k) {
        if (d.env[std::size_t(k)] < 0.001)
            endDrop(k);
    }
}

// The birds' timers each frame; what they start, seldom, is out of line.
inline void AmbienceSynth::birdTick()
{
    if (m_trillLeft < 1) {
        m_birdTimer -= m_dt;
        if (m_birdTimer > 0)
            return;
        startTrill();
    }
    m_trillGap -= m_dt;
    if (m_trillGap <= 0)
        startChirp();
}

// Each sounding chirp one frame on, added to `out`.
[[gnu::always_inline]] inline void AmbienceSynth::chirpsFrame(Sides& out, double birdLevel)
{
    for (std::uint32_t live = m_liveChirps; live != 0; live &= live - 1) {
        const int slot = std::countr_zero(live);
        Chirp& chirp = m_chirps[std::size_t(slot)];
        chirp.t += m_dt;
        double x = chirp.t / chirp.length;
        if (x >= 1) {
            chirp.active = false;
            m_liveChirps &= ~(1u << slot);
            continue;
        }
        chirp.f *= chirp.fMul;
        chirp.ph += chirp.f / m_sr;
        if (chirp.ph >= 1)
            chirp.ph -= 1;
        double shape = sinTurns(0.5 * x);
        double level = sinTurns(chirp.ph) * shape * shape * chirp.amp * birdLevel;
        out += level * sides(chirp.gl, chirp.gr);
    }
}

void AmbienceSynth::render(float* left, float* right, int frames)
{
    if (frames <= 0)
        return;
    if (CpuFeatures::hasAvx2())
        renderWide(left, right, frames);
    else
        renderWith<2>(left, right, frames);
}

// With AVX2 the whole frame loop is built for it, with every call in it, and steps four drops at once.
[[gnu::target("avx2"), gnu::flatten]] void AmbienceSynth::renderWide(float* left, float* right, int frames)
{
    renderWith<4>(left, right, frames);
}

template<int dropLanes>
[[gnu::always_inline]] inline void AmbienceSynth::renderWith(float* left, float* right, int frames)
{
    takeThunder();
    const double sr = m_sr;
    const double d = frames / sr;
    m_master += (m_c.value(SoundControls::gate) - m_master) * std::min(1.0, d / 1.5);
    m_rain += (m_c.value(SoundControls::rain) - m_rain) * std::min(1.0, d / 0.8);
    m_heavy += (m_c.value(SoundControls::heavyRain) - m_heavy) * std::min(1.0, d / 0.8);
    double w1 = std::min(1.0, powOf(std::max(0.0, m_c.value(SoundControls::wind) - 2) / 120, 0.7));
    double windTarget = std::min(1.0, w1 + 0.12 * std::min(1.0, m_c.value(SoundControls::snow)) + 0.15 * m_c.value(SoundControls::fog));
    m_wind += (windTarget - m_wind) * std::min(1.0, d);
    m_birds += (m_c.value(SoundControls::shafts) - m_birds) * std::min(1.0, d / 1.5);

    const double rainLevel = m_rain > 0.002 ? 0.22 * powOf(m_rain, 0.8) : 0;
    const BlockLevels levels {
        .kHi = 1 - expOf(-twoPi * 5200 / sr),
        .kLo = 1 - expOf(-twoPi * 650 / sr),
        .kRum = 1 - expOf(-twoPi * 180 / sr),
        .rain = rainLevel,
        .rumble = m_heavy * m_rain * 1.3,
        .wind = m_wind > 0.002 ? 0.5 * m_wind : 0,
        .birds = std::min(1.0, m_birds),
        .swellStep = 0.13 / sr,
        .wobbleStep = 0.07 / sr,
        .gustPole = 2.2 / sr,
        .smallDropBelow = DrawsAhead::noiseBelow(70 * m_rain / sr),
        .bigDropBelow = DrawsAhead::noiseBelow(4 * m_rain / sr),
        .radiansPerHalfHz = std::numbers::pi / sr, // a band at f Hz: 2 sin(f × this)
    };
    SlowWaves slowWaves(sides(m_swell, m_wobble), sides(levels.swellStep, levels.wobbleStep));
    // Thunders start only between blocks: a block without any visits none.
    const bool anyThunder = std::any_of(m_thunders.begin(), m_thunders.end(), [](const Thunder& t) { return t.active; });

    // Birds draw seldom and make sure of their own draws; the rest may draw every frame.
    const bool drawsEachFrame = levels.rain > 0 || m_liveDrops != 0 || levels.wind > 0 || anyThunder;
    // With nothing sounding and no bird to start, every frame is the master level times a silent
    // sum, a zero that the soft clip leaves as it is.
    if (!drawsEachFrame && !(m_birds > 0.03) && m_liveChirps == 0) {
        std::fill(left, left + frames, float(m_master * 0.0));
        std::fill(right, right + frames, float(m_master * 0.0));
        return;
    }
    // Birds alone take a frame loop of their own, free of the weather's tests.
    if (!drawsEachFrame) {
        for (int i = 0; i < frames; ++i) {
            Sides out {};
            if (m_birds > 0.03)
                birdTick();
            chirpsFrame(out, levels.birds);
            left[i] = float(m_master * out[0]);
            right[i] = float(m_master * out[1]);
        }
        saturate(left, frames);
        saturate(right, frames);
        return;
    }
    // Which of the rain, its rumble and the wind sound is chosen once a block, not every frame.
    const bool rain = levels.rain > 0, rumble = rain && levels.rumble > 0.001, wind = levels.wind > 0;
    const int parts = (rain ? rainPart : 0) | (rumble ? rumblePart : 0) | (wind ? windPart : 0);
    std::array<Sides, chunkFrames> mixed;
    for (int from = 0; from < frames; from += chunkFrames) {
        const int count = std::min(chunkFrames, frames - from);
        switch (parts) {
#define DIORAVEL_PARTS(value)                                                                \
    case value:                                                                              \
        weatherFrames<dropLanes, value>(mixed.data(), count, levels, slowWaves, anyThunder); \
        break;
            DIORAVEL_PARTS(0)
            DIORAVEL_PARTS(rainPart)
            DIORAVEL_PARTS(rainPart | rumblePart)
            DIORAVEL_PARTS(windPart)
            DIORAVEL_PARTS(rainPart | windPart)
            DIORAVEL_PARTS(rainPart | rumblePart | windPart)
#undef DIORAVEL_PARTS
        }
        writeSides(left + from, right + from, mixed.data(), count, m_master);
    }
    stepPhases(frames, sides(rain ? levels.swellStep : 0, wind ? levels.wobbleStep : 0));
    saturate(left, frames);
    saturate(right, frames);
}

// The swell's and the wobble's phases `frames` steps on, wrapped after each step as one frame
// would; a part that does not sound steps by 0, which leaves its phase as it is.
void AmbienceSynth::stepPhases(int frames, Lanes<2> steps)
{
    Sides phases = sides(m_swell, m_wobble);
    for (int i = 0; i < frames; ++i) {
        phases += steps;
        phases = select(phases > 1, phases - 1, phases);
    }
    m_swell = phases[0];
    m_wobble = phases[1];
}

template<int dropLanes, int parts, class Waves>
[[gnu::always_inline]] inline void AmbienceSynth::weatherFrames(Lanes<2>* mixed, int frames, const BlockLevels& levels,
    Waves& slowWaves, bool anyThunder)
{
    constexpr bool rain = parts & rainPart, rumble = parts & rumblePart, wind = parts & windPart;
    // Chirps start only from the birds' timers: with neither, no frame has birds.
    const bool birdsStart = m_birds > 0.03, birds = birdsStart || m_liveChirps != 0;
    // `mixed` first holds each frame's hiss swell and wind sweep (0 to 1) from the slow sines,
    // worked out in a pass of their own; the frame's sum then takes their place.
    if constexpr (rain || wind) {
        const Sides middle = sides(0.85, 0.5), depth = sides(0.15, 0.5), level = sides(levels.rain, 1);
        for (int i = 0; i < frames; ++i)
            mixed[i] = (middle + depth * slowWaves.turn()) * level;
    }
    DrawsAhead::Reader draws = m_draws.reader();
    for (int i = 0; i < frames; ++i) {
        m_draws.ensure(draws);
        const Sides slow = mixed[i];
        Sides out {};
        if constexpr (rain) {
            const double nL = draws.noise();
            const Sides n = sides(nL, draws.noise());
            onePole(m_hissLow, n, levels.kLo);
            onePole(m_hissHigh, n, levels.kHi);
            out += slow[0] * (m_hissHigh - m_hissLow);
            if constexpr (rumble) {
                onePole(m_rumble, n, levels.kRum);
                onePole(m_rumble2, m_rumble, levels.kRum);
                out += m_rumble2 * levels.rumble;
            }
            if (draws.noise() < levels.smallDropBelow)
                spawnDrop(false, draws);
            if (draws.noise() < levels.bigDropBelow)
                spawnDrop(true, draws);
        }

        if (m_drops.count > 0)
            stepDrops<dropLanes>(out, levels.rain, draws);

        if constexpr (wind) {
            m_gustTimer -= m_dt;
            if (m_gustTimer <= 0) {
                double r1 = draws.next();
                double r2 = draws.next();
                double r3 = draws.next();
                m_gustTarget = 0.15 * m_wind + r2 * r3;
                m_gustTimer = 0.6 + 2.2 * r1;
            }
            onePole(m_gust, m_gustTarget, levels.gustPole);
            const double s = slow[1];
            double push = 700 * m_gust * m_wind;
            const Sides k = twiceSinOfSmall((200 + 420 * sides(s, 1 - s) + push) * levels.radiansPerHalfHz);
            const double nL = draws.noise();
            const Sides n = sides(nL, draws.noise());
            m_windLow += k * m_windBand;
            m_windBand += k * (n - m_windLow - 0.45 * m_windBand);
            double level = (0.8 * m_gust + 0.45) * levels.wind;
            out += level * m_windBand;
        }

        for (Thunder& thunder : m_thunders) {
            if (!anyThunder) // tested here rather than around the loop: the frame loop builds tighter
                break;
            if (!thunder.active)
                continue;
            if (thunder.wait >= 1) {
                --thunder.wait;
                continue;
            }
            PanGains sample = thunderSample(thunder, draws);
            out += sides(sample.left, sample.right);
        }
        if (birds) {
            if (birdsStart) { // the birds' timers read the chain themselves
                m_draws.readTo(draws);
                birdTick();
                draws = m_draws.reader();
            }
            chirpsFrame(out, levels.birds);
        }

        mixed[i] = out;
    }
    m_draws.readTo(draws);
}

int AmbienceSynth::firstFree(std::uint32_t live, int count)
{
    const int slot = std::countr_one(live);
    return slot < count ? slot : -1;
}

void AmbienceSynth::takeThunder()
{
    const std::int64_t written = m_c.written();
    m_read = thunderResume(m_read, written);
    while (m_read < written) {
        ThunderEvent e = m_c.thunder(m_read);
        ++m_read;
        Thunder* slot = nullptr;
        for (Thunder& t : m_thunders) {
            if (!t.active) {
                slot = &t;
                break;
            }
        }
        if (!slot) {
            slot = &m_thunders[0];
            for (Thunder& t : m_thunders) {
                if (t.age > slot->age)
                    slot = &t;
            }
        }
        PanGains gains = panGains(e.pan);
        Thunder& t = *slot;
        t = Thunder {};
        t.active = true;
        t.wait = std::int64_t(e.delay * m_sr); // truncated to whole samples
        t.length = e.length;
        t.distance = e.distance;
        t.gain = 1 - 0.55 * e.distance;
        t.crack = e.distance < 0.4 ? 1 - 2 * e.distance : 0;
        t.gl = 1.2 * gains.left;
        t.gr = 1.2 * gains.right;
        t.sweepStep = expOf(-m_dt / 0.45);
        t.fadeStep = expOf(-m_dt / (0.32 * t.length));
        t.crackFadeStep = expOf(-m_dt / 0.07);
        t.swell = 1 / (0.35 * t.distance + 0.04);
    }
}

PanGains AmbienceSynth::thunderSample(Thunder& th, DrawsAhead::Reader& draws)
{
    const double sr = m_sr;
    double t = th.age + m_dt;
    if (t >= th.length) {
        th.active = false;
        return { 0, 0 };
    }
    double n = draws.noise();
    th.brown = 0.996 * th.brown + 0.09 * n;
    th.sweep *= th.sweepStep;
    th.fade *= th.fadeStep;
    th.crackFade *= th.crackFadeStep;
    double fc = 70 + (1700 - 1200 * th.distance) * th.sweep;
    double k = twoPi * fc / sr;
    onePole(th.a, th.brown, k);
    onePole(th.b, th.a, k);
    if (th.rollTimer - m_dt <= 0) {
        double r1 = draws.next();
        double r2 = draws.next();
        th.rollTimer = 0.07 + 0.38 * r1;
        th.rollTarget = 0.15 + 1.2 * r2 * r2;
    } else {
        th.rollTimer -= m_dt;
    }
    th.roll += 14 / sr * (th.rollTarget - th.roll);
    double level = std::min(1.0, t * th.swell) * th.b * th.fade * th.roll * th.gain * 1.6;
    if (th.crack > 0 && t < 0.6) {
        th.crackHP += (n - th.crackHP) * 0.5;
        level += th.crackFade * (n - th.crackHP) * th.crack * 0.45;
    }
    th.age = t;
    return { th.gl * level, th.gr * level };
}

void AmbienceSynth::endDrop(int at)
{
    DropRows& d = m_drops;
    m_liveDrops &= ~(1u << d.slot[std::size_t(at)]);
    const auto from = std::size_t(at + 1), to = std::size_t(d.count);
    for (DropRows::Row* row : { &d.env, &d.mul, &d.f, &d.q, &d.low, &d.band, &d.amp, &d.gl, &d.gr })
        std::copy(row->begin() + from, row->begin() + to, row->begin() + at);
    std::copy(d.slot.begin() + from, d.slot.begin() + to, d.slot.begin() + at);
    --d.count;
    d.rest(d.count);
}

AmbienceSynth::Drop AmbienceSynth::drop(int slot) const
{
    const DropRows& d = m_drops;
    if (!(m_liveDrops >> slot & 1))
        return {};
    const auto k = std::size_t(std::popcount(m_liveDrops & ((1u << slot) - 1)));
    return { true, d.env[k], d.mul[k], d.f[k], d.q[k], d.low[k], d.band[k], d.amp[k], d.gl[k], d.gr[k] };
}

void AmbienceSynth::spawnDrop(bool big, DrawsAhead::Reader& draws)
{
    const int slot = firstFree(m_liveDrops, dropCount);
    if (slot < 0)
        return;
    // The new drop's place among the sounding ones, in slot order.
    DropRows& d = m_drops;
    const auto k = std::size_t(std::popcount(m_liveDrops & ((1u << slot) - 1)));
    m_liveDrops |= 1u << slot;
    for (DropRows::Row* row : { &d.env, &d.mul, &d.f, &d.q, &d.low, &d.band, &d.amp, &d.gl, &d.gr })
        std::copy_backward(row->begin() + std::ptrdiff_t(k), row->begin() + d.count, row->begin() + d.count + 1);
    std::copy_backward(d.slot.begin() + std::ptrdiff_t(k), d.slot.begin() + d.count, d.slot.begin() + d.count + 1);
    ++d.count;
    d.slot[k] = slot;
    double r1 = draws.next();
    double r2 = draws.next();
    double r3 = draws.next();
    double r4 = draws.next();
    double fc = big ? 500 + 600 * r1 : 1400 + 3800 * r1;
    double tau = big ? 0.004 + 0.026 * r3 : 0.004 + 0.008 * r3;
    double level = (0.3 + 0.7 * r4) * (big ? 0.5 : 0.22);
    PanGains gains = panGains(0.9 * (2 * r2 - 1));
    d.env[k] = 1;
    d.mul[k] = expOf(-1 / (tau * m_sr));
    d.f[k] = 2 * sinTurns(0.5 * fc / m_sr);
    d.q[k] = big ? 0.08 : 0.12;
    d.low[k] = d.band[k] = 0;
    d.amp[k] = level;
    d.gl[k] = gains.left;
    d.gr[k] = gains.right;
}

void AmbienceSynth::startTrill()
{
    m_draws.ensure();
    DrawsAhead::Reader draws = m_draws.reader();
    m_birdTimer = (1.2 + 3.8 * draws.next()) / std::max(m_birds, 0.3);
    draws.next();
    m_draws.readTo(draws);
    m_trillLeft = int(m_draws.state() % 5) + 2;
    m_trillGap = 0;
    m_trillF = 2600 + 2600 * draws.next();
    m_trillPan = 0.8 * (2 * draws.next() - 1);
    m_draws.readTo(draws);
}

void AmbienceSynth::startChirp()
{
    const double sr = m_sr;
    m_draws.ensure();
    DrawsAhead::Reader draws = m_draws.reader();
    --m_trillLeft;
    m_trillGap = 0.05 + 0.08 * draws.next();
    const int slot = firstFree(m_liveChirps, chirpCount);
    if (slot < 0) {
        m_draws.readTo(draws);
        return;
    }
    m_liveChirps |= 1u << slot;
    Chirp* chirp = &m_chirps[std::size_t(slot)];
    double length = 0.04 + 0.07 * draws.next();
    double ratio = draws.next() < 0.6 ? 0.55 + 0.3 * draws.next() : 1.2 + 0.4 * draws.next();
    double f = (0.92 + 0.16 * draws.next()) * m_trillF;
    double amp = 0.03 + 0.035 * draws.next();
    m_draws.readTo(draws);
    PanGains gains = panGains(m_trillPan);
    *chirp = Chirp { true, 0, f, powOf(ratio, 1 / (sr * length)), 0, length, amp, gains.left, gains.right };
}

}
