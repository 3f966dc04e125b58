/*
 * Lets smoke puffs rise, drift, grow and fade above each chimney, reusing a fixed pool of sprites
 * per chimney. buildSmoke() fills m_puffs and m_puffTimers in the order of m_ambience.chimneys,
 * and updateSmoke() uses one index for all three, so they must stay in step. A timer per chimney
 * releases a free puff, which returns to the pool when its life ends.
 */
#include "core/SideView/Ambience/WorldAmbience.h"

#include "platform/runloop/RandomSource.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dioravel {

namespace {

constexpr int puffsPerChimney = 7;
constexpr double smokeZ = 2.5;
constexpr double puffLife = 5;
// Smoke already risen when the world first shows: 100 steps of 0.05 s.
constexpr int warmUpSteps = 100;
constexpr double warmUpStep = 0.05;

}

void WorldAmbience::buildSmoke(Node& art)
{
    constexpr std::array<std::string_view, 2> tags { "smoke", "puff" };
    auto puff = look(tags, AmbienceArt::smokePuff());
    // One frame is enough, as updateSmoke() shows a puff's age by scale and alpha alone.
    puff.frames.resize(1);
    auto& random = m_random;
    for (std::size_t c = 0; c < m_ambience.chimneys.size(); ++c) {
        std::vector<Puff> puffs;
        for (int i = 0; i < puffsPerChimney; ++i) {
            Puff entry;
            entry.node = makeSprite(art, puff, smokeZ);
            entry.node->anchorPoint = { 0.5, 0 };
            entry.node->isHidden = true;
            puffs.push_back(std::move(entry));
        }
        m_puffs.push_back(std::move(puffs));
        // A random first delay keeps the chimneys from puffing together.
        m_puffTimers.push_back(random.uniform(0, 1));
    }
    for (int step = 0; step < warmUpSteps; ++step)
        updateSmoke(warmUpStep);
}

void WorldAmbience::updateSmoke(double dt)
{
    // The two branches meet at density 0.15, where 0.9 / 0.15 is 6, and the fixed value also
    // avoids dividing by zero. At density 1 a puff leaves every 0.9 s, so about 6 of the 7 are in
    // the air.
    double interval = m_density <= 0.15 ? 6 : 0.9 / m_density;
    for (std::size_t b = 0; b < m_puffs.size(); ++b) {
        const auto& top = m_ambience.chimneys[b];
        auto& puffs = m_puffs[b];
        m_puffTimers[b] -= dt;
        if (m_puffTimers[b] <= 0 && m_density > 0.02) {
            // With all puffs in the air the timer stays run out until one comes free.
            auto free = std::find_if(puffs.begin(), puffs.end(), [](const Puff& puff) { return !puff.live; });
            if (free != puffs.end()) {
                m_puffTimers[b] = interval;
                *free = { free->node, top.x, top.y + 1, 0, true };
            }
        }
        for (auto& puff : puffs) {
            if (!puff.live)
                continue;
            puff.age += dt;
            auto& node = *puff.node;
            if (puff.age >= puffLife) {
                node.isHidden = true;
                puff.live = false;
                continue;
            }
            double p = puff.age / puffLife;
            // A breeze of 1 to 4 pixels per second to the right, different per chimney.
            puff.x += (std::sin(0.9 * m_time + double(b)) * 1.5 + 2.5) * dt;
            puff.y += 6 * dt;
            node.isHidden = false;
            // Whole scales only: 1 for the first third of the life, then 2, then 3. A puff is
            // retired above before p reaches 1, so 4 never occurs.
            node.setScale(std::trunc(3 * p) + 1);
            // Fades slowly at first and quickly at the end: 0.675 at half the life.
            node.alpha = (1 - p * p) * 0.9;
            node.position = { std::round(puff.x), std::round(puff.y) };
        }
    }
}

}
