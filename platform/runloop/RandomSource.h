#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace dioravel {

// Every unseeded random draw of the program goes through one of these, so behaviour can be
// tested with scripted draws. Draws are made at the level the callers think in (a number in a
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

    // The process-wide source: the system's entropy unless a test installed another.
    static RandomSource& shared();
    // Installs a source (not owned) for the process; nullptr restores the system one.
    static void setShared(RandomSource* source);
    // A new source of the system's entropy of its own, for draws kept apart from the shared ones.
    static std::unique_ptr<RandomSource> makeSystem();
};

}
