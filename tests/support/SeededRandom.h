#pragma once

#include "platform/runloop/RandomSource.h"

#include <cstdint>
#include <random>

namespace dioravel::test {

// The same draws on every run from the same seed, so that frames can be pinned and two ways of
// drawing compared draw for draw.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed)
        : m_engine(seed)
    {
    }

    double uniform(double low, double high) override
    {
        return high > low ? low + (high - low) * std::uniform_real_distribution<double>(0, 1)(m_engine) : low;
    }
    std::int64_t uniformInt(std::int64_t low, std::int64_t high) override
    {
        return high > low ? std::uniform_int_distribution<std::int64_t>(low, high)(m_engine) : low;
    }
    bool coin() override { return uniformInt(0, 1) == 1; }

private:
    std::mt19937_64 m_engine;
};

}
