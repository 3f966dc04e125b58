#pragma once

#include "platform/runloop/RandomSource.h"

#include <cstdint>

namespace dioravel::test {

// Passes every draw on to a source a test can swap while the part keeps drawing from this one:
// a part given its owner's source at construction can be scripted from a later step on.
class HandedRandom final : public RandomSource {
public:
    explicit HandedRandom(RandomSource& source)
        : m_source(&source)
    {
    }
    void use(RandomSource& source) { m_source = &source; }

    double uniform(double low, double high) override { return m_source->uniform(low, high); }
    std::int64_t uniformInt(std::int64_t low, std::int64_t high) override { return m_source->uniformInt(low, high); }
    bool coin() override { return m_source->coin(); }

private:
    RandomSource* m_source;
};

}
