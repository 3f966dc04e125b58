#pragma once

#include "platform/runloop/RandomSource.h"

#include <cmath>

namespace dioravel::test {

// Every draw lands at the same share of its range, so a test can predict positions without
// scripting each of the hundreds of draws a scene makes.
class EvenRandom final : public RandomSource {
public:
    explicit EvenRandom(double share = 0.5)
        : m_share(share)
    {
    }

    double uniform(double low, double high) override { return high > low ? low + (high - low) * m_share : low; }
    std::int64_t uniformInt(std::int64_t low, std::int64_t high) override
    {
        return high > low ? low + std::int64_t(std::floor(double(high - low) * m_share)) : low;
    }
    bool coin() override { return m_share < 0.5; }

private:
    double m_share;
};

}
