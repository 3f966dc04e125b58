/*
 * Feeds the probe a printer that collects its lines, then checks them against fixed texts and
 * regular expressions. Number formatting is tested alone, then the runs that end early, then full
 * runs in the village and in a generated world saved just before. Both full runs share one line
 * checker, whose expected targets belong to a 1440 by 900 screen, so they have to be given that
 * size.
 */
#include "core/App/Tools/ErrandProbe.h"
#include "core/HalfWorld/Foundation/WorldLibrary.h"
#include "core/HalfWorld/Worlds/HalfWorlds.h"

#include <gtest/gtest.h>

#include <regex>

namespace dioravel {
namespace {

TEST(ErrandProbe, NumbersReadBackWithADigitAfterThePoint)
{
    // Whole values gain ".0", and neither large nor small ones fall into exponent form: 1e15 is
    // written out in full and -2.5e-7 becomes -0.00000025. A third takes sixteen digits, enough to
    // read back as the same double.
    const std::pair<double, const char*> cases[] {
        { 25, "25.0" },
        { 0, "0.0" },
        { -3, "-3.0" },
        { 2.5, "2.5" },
        { 0.1, "0.1" },
        { 1440, "1440.0" },
        { 1.0 / 3, "0.3333333333333333" },
        { 1e-4, "0.0001" },
        { 1e15, "1000000000000000.0" },
        { -2.5e-7, "-0.00000025" },
    };
    for (const auto& [value, written] : cases)
        EXPECT_EQ(ErrandProbe::number(value), written);
}

TEST(ErrandProbe, WithoutAScreenOrAMatchingWorldOnlyTheTrustLineIsPrinted)
{
    std::vector<std::string> lines;
    auto print = [&](std::string_view line) { lines.emplace_back(line); };
    ErrandProbe::run(std::nullopt, std::nullopt, std::nullopt, false, print);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with(", errands allowed false")) << lines[0];
    EXPECT_EQ(lines[1], "probe: no screen");
    lines.clear();
    Screen screen { { 0, 0, 800, 600 }, { 0, 0, 800, 600 }, 1, "test" };
    // A screen is given this time, but the id matches no world, so the run ends after the trust
    // line without a message.
    ErrandProbe::run(std::nullopt, "no-such-world", screen, true, print);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0],
        std::regex(R"(probe trust: pid \d+ \S+, parent \d+ \S+, responsible -1 unknown, errands allowed true)")))
        << lines[0];
}

// The lines of one world, checked for their format.
void expectProbeLines(const std::vector<std::string>& lines, const std::string& id)
{
    // One trust line, the wander, the screen, four targets and the way home make eight. A failed
    // ASSERT leaves just this function, so the caller still goes on to its next world.
    ASSERT_EQ(lines.size(), 8u);
    // A digit is required on both sides of the point: -3.0 matches, 25 does not.
    const std::string n = R"(-?\d+\.\d+(e-?\d+)?)";
    const std::string point = "\\(" + n + ", " + n + "\\)";
    const std::string rect = "\\(" + n + ", " + n + ", " + n + ", " + n + "\\)";
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("probe " + id + R"(: 90 s wander, worst off-screen \d+ pt)"))) << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2],
        std::regex("probe " + id + R"(: screen \(0\.0, 0\.0, 1440\.0, 900\.0\) ppp )" + n + " size " + point + " cam " + point
            + " bounds (" + rect + "|nil) feet " + point)))
        << lines[2];
    // The points follow from the 1440 by 900 screen with y counted upwards: the icons lie 60 in
    // from the right and 90 below the top, at 1380 and 810.
    const char* targets[] { R"(top-right icons \(1380\.0, 810\.0\))", R"(centre \(720\.0, 450\.0\))",
        R"(bottom-left \(120\.0, 120\.0\))", R"(right middle \(1340\.0, 450\.0\))" };
    for (int i = 0; i < 4; ++i) {
        const std::string& line = lines[std::size_t(3 + i)];
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match,
            std::regex(std::string("  ") + targets[i]
                + R"(: (arrived|TIMEOUT) in \d+ frames at \(-?\d+, -?\d+\), (\d+) pt from target, worst off-screen \d+ pt(; the runner bridges the last (\d+) pt straight)?)")))
            << line;
        // The note is there exactly when the avatar stopped more than 40 points short.
        int distance = std::stoi(match[2]);
        EXPECT_EQ(match[3].matched, distance > 40) << line;
        if (match[3].matched) {
            // Group 4 exists only inside the note, so reading it without the note would make stoi
            // throw on empty text.
            EXPECT_EQ(std::stoi(match[4]), distance);
        }
    }
    EXPECT_TRUE(std::regex_match(lines[7], std::regex(R"(  home: (arrived|TIMEOUT) in \d+ frames)"))) << lines[7];
}

TEST(ErrandProbe, TheVillageAndAMadeWorldPrintTheirLines)
{
    HalfWorlds::install();
    WorldSpec made = WorldSpec::village();
    made.id = "probe-made";
    made.name = "Probe made";
    made.layout = WorldSpec::Layout::generated;
    made.seed = 4242;
    // The probe gets just an id, so the made world must be in the library before the run.
    ASSERT_TRUE(WorldLibrary::save(made).ok());
    Screen screen { { 0, 0, 1440, 900 }, { 0, 0, 1440, 875 }, 1, "test" };
    for (const char* id : { "village", "probe-made" }) {
        std::vector<std::string> lines;
        ErrandProbe::run(std::nullopt, id, screen, true, [&](std::string_view line) { lines.emplace_back(line); });
        expectProbeLines(lines, id);
    }
    WorldLibrary::remove("probe-made");
}

}
}
