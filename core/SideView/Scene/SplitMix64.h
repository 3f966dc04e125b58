#pragma once

#include <cstdint>

namespace dioravel {

// The star field's generator: SplitMix64 with draws below a bound by multiply-high rejection.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t state) : m_state(state) { }
    std::uint64_t next();
    // 0 <= result < bound; 0 for a bound of 0.
    std::uint64_t below(std::uint64_t bound);

private:
    std::uint64_t m_state;
};

}
