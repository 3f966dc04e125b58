#include "platform/runloop/RandomSource.h"

#include <cmath>
#include <mutex>
#include <random>

namespace dioravel {

namespace {

// The system's entropy seeds one generator, drawn under a lock.
class SystemRandom final : public RandomSource {
public:
    SystemRandom()
    {
        std::random_device device;
        std::seed_seq seed { device(), device(), device(), device() };
        m_engine.seed(seed);
    }

    double uniform(double low, double high) override
    {
        if (!(high > low))
            return low;
        // 53 random bits give every double of [0, 1) at its full spacing.
        double unit = double(next() >> 11) * 0x1.0p-53;
        double value = low + (high - low) * unit;
        // Rounding can land on high itself when the range is wide.
        return value < high ? value : std::nextafter(high, low);
    }

    std::int64_t uniformInt(std::int64_t low, std::int64_t high) override
    {
        if (high <= low)
            return low;
        // Wrapping unsigned arithmetic: the span of any two int64 values fits in uint64.
        std::uint64_t span = std::uint64_t(high) - std::uint64_t(low);
        if (span == UINT64_MAX)
            return std::int64_t(next());
        std::uint64_t count = span + 1;
        // Rejects the low remainder so that every value is equally likely.
        std::uint64_t threshold = (0 - count) % count;
        std::uint64_t draw;
        do {
            draw = next();
        } while (draw < threshold);
        return std::int64_t(std::uint64_t(low) + draw % count);
    }

    bool coin() override { return (next() >> 63) != 0; }

private:
    std::uint64_t next()
    {
        std::lock_guard guard(m_lock);
        return m_engine();
    }

    std::mutex m_lock;
    std::mt19937_64 m_engine;
};

}

std::unique_ptr<RandomSource> RandomSource::makeSystem() { return std::make_unique<SystemRandom>(); }

}
