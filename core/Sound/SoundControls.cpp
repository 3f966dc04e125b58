/*
 * Passes thunder events to the reading thread through a ring, and turns pan positions into gains.
 */
#include "core/Sound/SoundControls.h"

#include "core/Sound/SoundMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dioravel {

void SoundControls::queueThunder(const ThunderEvent& event)
{
    std::int64_t index = m_written.load(std::memory_order_relaxed);
    RingSlot& slot = m_ring[std::size_t(index % ringSize)];
    slot.delay.store(event.delay, std::memory_order_relaxed);
    slot.distance.store(event.distance, std::memory_order_relaxed);
    slot.pan.store(event.pan, std::memory_order_relaxed);
    slot.length.store(event.length, std::memory_order_relaxed);
    // Stored last, with release order, so a reader that gets this count from written() also sees
    // the four fields.
    m_written.store(index + 1, std::memory_order_release);
}

ThunderEvent SoundControls::thunder(std::int64_t index) const
{
    const RingSlot& slot = m_ring[std::size_t(index % ringSize)];
    return { slot.delay.load(std::memory_order_relaxed), slot.distance.load(std::memory_order_relaxed),
        slot.pan.load(std::memory_order_relaxed), slot.length.load(std::memory_order_relaxed) };
}

PanGains panGains(double pan)
{
    // Maps -1 ... 1 onto a quarter turn: 0 gives 1/8, where cosine and sine are equal.
    double turns = pan >= 1 ? 0.25 : (std::clamp(pan, -1.0, 1.0) + 1) / 8; // θ / 2π
    return { cosTurns(turns), sinTurns(turns) };
}

}
