#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>

namespace dioravel {

// A clap of thunder as the main thread queues it for the weather synthesizer.
struct ThunderEvent {
    double delay = 0; // seconds from queuing until it begins
    double distance = 0; // 0 near ... 1 far
    double pan = 0; // -1 left ... 1 right
    double length = 0; // seconds
};

// The one block the main thread and the render thread share, without locks. The main thread
// alone writes the value slots and the thunder ring; each slot is read and written whole. The
// ring is single-producer: a slot is filled completely before `written` counts it, and a reader
// that falls more than `ringSize` behind loses the oldest events.
class SoundControls {
public:
    enum Slot : int {
        gate = 0,
        intensity = 1,
        rain = 2,
        heavyRain = 3,
        wind = 4,
        snow = 5,
        fog = 6,
        shafts = 7,
        firstStyle = 8, // the weights of the eight music styles, one-hot, in style order
    };
    static constexpr int slotCount = 16;
    static constexpr int styleCount = 8;
    static constexpr std::int64_t ringSize = 8;

    double value(int slot) const { return m_values[std::size_t(slot)].load(std::memory_order_relaxed); }
    void setValue(int slot, double value) { m_values[std::size_t(slot)].store(value, std::memory_order_relaxed); }

    std::int64_t written() const { return m_written.load(std::memory_order_acquire); }
    // Main thread only.
    void queueThunder(const ThunderEvent& event);
    // The event counted as number `index` (below written(); the ring keeps the last eight).
    ThunderEvent thunder(std::int64_t index) const;

private:
    struct RingSlot {
        std::atomic<double> delay { 0 }, distance { 0 }, pan { 0 }, length { 0 };
    };

    std::array<std::atomic<double>, slotCount> m_values {};
    std::array<RingSlot, ringSize> m_ring {};
    std::atomic<std::int64_t> m_written { 0 };
};

// Where a reader that has taken `read` events resumes when `written` were queued: more than a
// ring behind, it skips to the oldest event the ring still holds.
constexpr std::int64_t thunderResume(std::int64_t read, std::int64_t written)
{
    return written - read > SoundControls::ringSize ? written - SoundControls::ringSize : read;
}

// The synthesizers' own generator: 32-bit xorshift, so that a seed gives the same sound on every
// machine.
struct SoundRNG {
    std::uint32_t s;

    // Uniform in [0, 1) from the top 24 bits of the next state. The bits go into a double's
    // fraction under 2^52 rather than through the processor's conversion, which waits on the
    // register's last value and so chained every draw to the one before.
    double next()
    {
        step();
        return drawOf(s);
    }
    // 2 next() - 1.
    double noise()
    {
        step();
        return noiseOf(s);
    }
    // Moves the state on by `draws` draws at once, as that many next() calls would.
    void skip(int draws);
    // Fills `out` with the next `count` noise() draws, eight at a time: eight consecutive states
    // in vector lanes, each lane stepping eight on, rather than one chain of steps that each wait
    // on the last.
    void noises(double* out, int count);
    // The next `sweep` states and their noise() draws in order, made in eight chains each a
    // jump of a sweep's eighth apart, so that each state costs one step of one lane.
    static constexpr int sweep = 512;
    void sweepAhead(std::uint32_t* states, double* noises);

    static double drawOf(std::uint32_t state)
    {
        constexpr std::uint64_t twoTo52 = 0x4330000000000000;
        return (std::bit_cast<double>(twoTo52 | (state >> 8)) - 0x1p52) / 16777216.0;
    }
    // 2 drawOf(state) - 1 in one subtraction: the 24 bits under 2 make 2 + 2 drawOf exactly, and
    // taking 3 away is exact too.
    static double noiseOf(std::uint32_t state)
    {
        constexpr std::uint64_t two = 0x4000000000000000;
        return std::bit_cast<double>(two | std::uint64_t(state >> 8) << 28) - 3;
    }

private:
    void step()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
    }
};

struct PanGains {
    double left;
    double right;
};

// Equal-power pan: -1 left ... 1 right; a centred source gets 0.7071 on each side.
PanGains panGains(double pan);

}
