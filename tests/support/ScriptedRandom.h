#pragma once

#include "platform/base/Log.h"
#include "platform/runloop/RandomSource.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <variant>

namespace dioravel {

// A random source for tests: gives back the values queued, in the order asked. Asking for a
// different kind of draw than the one queued next, a value outside the asked range, or a draw
// after the script has run out ends the process with a message, since the code under test
// then draws other than the test expects.
class ScriptedRandom final : public RandomSource {
public:
    ScriptedRandom& uniformGives(double value) { return queue(value); }
    ScriptedRandom& uniformIntGives(std::int64_t value) { return queue(value); }
    ScriptedRandom& coinGives(bool value) { return queue(value); }

    std::size_t remaining() const { return m_script.size(); }
    std::size_t drawn() const { return m_drawn; }

    double uniform(double low, double high) override
    {
        return take<double>("uniform(" + text(low) + ", " + text(high) + ")",
            [&](double value) { return high > low ? value >= low && value < high : value == low; });
    }

    std::int64_t uniformInt(std::int64_t low, std::int64_t high) override
    {
        return take<std::int64_t>("uniformInt(" + text(low) + ", " + text(high) + ")",
            [&](std::int64_t value) { return high > low ? value >= low && value <= high : value == low; });
    }

    bool coin() override
    {
        return take<bool>("coin()", [](bool) { return true; });
    }

private:
    using Draw = std::variant<double, std::int64_t, bool>;

    static std::string text(double value)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.17g", value);
        return buffer;
    }
    static std::string text(std::int64_t value) { return std::to_string(value); }
    static std::string text(bool value) { return value ? "true" : "false"; }

    ScriptedRandom& queue(Draw draw)
    {
        m_script.push_back(draw);
        return *this;
    }

    template<typename Kind, typename Allowed>
    Kind take(const std::string& asked, Allowed allowed)
    {
        if (m_script.empty())
            fail(asked + " asked after the script ran out");
        const Draw& draw = m_script.front();
        if (!std::holds_alternative<Kind>(draw)) {
            static constexpr const char* kinds[] = { "uniform", "uniformInt", "coin" };
            fail(asked + " asked, but the script holds a " + kinds[draw.index()] + " draw");
        }
        Kind value = std::get<Kind>(draw);
        if (!allowed(value))
            fail(asked + " cannot give " + text(value));
        m_script.pop_front();
        ++m_drawn;
        return value;
    }

    [[noreturn]] void fail(const std::string& message) const
    {
        Log::line("ScriptedRandom: draw " + std::to_string(m_drawn + 1) + ": " + message);
        std::abort();
    }

    std::deque<Draw> m_script;
    std::size_t m_drawn = 0;
};

}
