#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace dioravel {

// SplitMix64: the only random generator of maps and art. The draws follow fixed rules, so the
// same seed gives the same world everywhere. Copying a generator copies its sequence.
class SeededRNG {
public:
    static constexpr std::uint64_t golden = 0x9E3779B97F4A7C15;

    // Starts at seed + golden (wrapping); callers with a signed seed convert it first.
    explicit SeededRNG(std::uint64_t seed)
        : state(seed + golden)
    {
    }
    // Starts at exactly this state.
    static SeededRNG fromState(std::uint64_t state)
    {
        SeededRNG generator(0);
        generator.state = state;
        return generator;
    }

    std::uint64_t state;

    std::uint64_t next()
    {
        state += golden;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
        return z ^ (z >> 31);
    }

    // Uniform in [0, n), n >= 1, by multiply-and-reject.
    std::uint64_t below(std::uint64_t n);
    // Integer in lo ..< hi (lo < hi).
    std::int64_t intUpTo(std::int64_t lo, std::int64_t hi);
    // Integer in lo ... hi (lo <= hi); the full 64-bit range takes one raw output.
    std::int64_t intThrough(std::int64_t lo, std::int64_t hi);
    // Real in lo ..< hi (lo < hi, finite width).
    double realUpTo(double lo, double hi);
    // Real in lo ... hi.
    double realThrough(double lo, double hi);
    // True when bit 17 of the next output is 0.
    bool boolean() { return ((next() >> 17) & 1) == 0; }

    // An index into a non-empty collection of count elements.
    std::size_t index(std::size_t count)
    {
        assert(count > 0);
        return std::size_t(intUpTo(0, std::int64_t(count)));
    }
    // Any indexable collection with size() (a vector, an array, a span).
    template<typename Items>
    auto& element(Items& items) { return items[index(items.size())]; }

    // Fisher-Yates from the front: element i swaps with i + below(count - i).
    template<typename Items>
    void shuffle(Items& items)
    {
        if (items.size() < 2)
            return;
        for (std::size_t i = 0; i + 1 < items.size(); ++i) {
            std::size_t j = i + std::size_t(below(items.size() - i));
            if (j != i)
                std::swap(items[i], items[j]);
        }
    }
};

}
