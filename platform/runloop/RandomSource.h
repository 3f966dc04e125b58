#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace dioravel {

// Every random draw of the program goes through one of these, handed down by the scene or service
// that owns it, so behaviour can be tested with scripted or seeded draws. Draws are made at the level the callers think in (a number in a
// range, a coin), which is what a scripted source replays.
class RandomSource {
public:
    virtual ~RandomSource() = default;

    // Uniform in [low, high); low when high <= low.
    virtual double uniform(double low, double high) = 0;
    // Uniform in the closed range [low, high]; low when high <= low.
    virtual std::int64_t uniformInt(std::int64_t low, std::int64_t high) = 0;
    virtual bool coin() = 0;

    // An index in [0, count); count must be > 0.
    std::size_t index(std::size_t count)
    {
        assert(count > 0);
        return std::size_t(uniformInt(0, std::int64_t(count) - 1));
    }

    // A new source of the system's entropy: what a part given no source draws from, so that its
    // draws are its own.
    static std::unique_ptr<RandomSource> makeSystem();
    // The source a part was given where it must be given one (its owner's).
    static RandomSource& given(RandomSource* source)
    {
        assert(source && "a part that draws is given its owner's source");
        return *source;
    }
};

}
