/*
 * Checks how a world's prompt, name, snow flag and plan biome become one ground theme, and that a
 * repeated question is answered without judging again. Each row passes through specOf into a
 * WorldSpec for GroundThemes::of. The judgement counter runs on across tests, so it is compared
 * with a reading taken just before the calls.
 */
#include "core/HalfWorld/Judgement/GroundTheme.h"
#include "core/HalfWorld/Foundation/WorldSpec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace dioravel;

namespace {

struct ThemeCase {
    std::optional<std::string> prompt;
    std::string name;
    bool snow;
    std::optional<std::string> biome;
    GroundTheme expected;
};

// The expected theme is not copied into the spec. A plan is made only when a biome is given, so a
// row without one tests a world that has no plan at all.
WorldSpec specOf(const ThemeCase& c, const std::string& id)
{
    WorldSpec spec;
    spec.id = id;
    spec.prompt = c.prompt;
    spec.name = c.name;
    spec.snow = c.snow;
    if (c.biome) {
        spec.plan = LayoutPlan {};
        spec.plan->biome = c.biome;
    }
    return spec;
}

}

TEST(GroundTheme, JudgedByWordsBiomeAndSnowInOrder)
{
    // The rows fix the precedence. Lava and candy words beat the snow flag, while snow beats the
    // autumn, bamboo, swamp, rock and desert words. Matching is exact about spacing and the
    // biome's case: "ash waste" is volcanic but two spaces make it plain, and biome "Desert"
    // counts for nothing.
    const ThemeCase cases[] = {
        { "a lava field", "", true, std::nullopt, GroundTheme::volcanic },
        { "candy land", "", true, std::nullopt, GroundTheme::candy },
        { "autumn bamboo swamp rocky desert", "", true, "autumn", GroundTheme::snow },
        { "bamboo grove", "", false, "desert", GroundTheme::bamboo },
        { "quiet town", "", false, "Desert", GroundTheme::plain },
        { "fall ash rock", "", false, std::nullopt, GroundTheme::plain },
        { "rocky", "", false, std::nullopt, GroundTheme::rockyCoast },
        { "cliffside", "", false, std::nullopt, GroundTheme::rockyCoast },
        { "boggy", "", false, std::nullopt, GroundTheme::swamp },
        { "dunes", "", false, std::nullopt, GroundTheme::desert },
        { "pancake", "", false, std::nullopt, GroundTheme::candy },
        { "sweetwater", "", false, std::nullopt, GroundTheme::candy },
        { "ash waste", "", false, std::nullopt, GroundTheme::volcanic },
        { "ash  waste", "", false, std::nullopt, GroundTheme::plain },
        { std::nullopt, "The Haunted Mill", false, std::nullopt, GroundTheme::swamp },
        { "a maple lane", "Haunted", false, std::nullopt, GroundTheme::autumn },
        { "town", "", false, "volcanic", GroundTheme::volcanic },
        { "town", "", false, "autumn", GroundTheme::autumn },
        { "town", "", false, "swamp", GroundTheme::swamp },
        { "town", "", false, "desert", GroundTheme::desert },
        { "VOLCANO", "", false, std::nullopt, GroundTheme::volcanic },
        { "town", "", false, std::nullopt, GroundTheme::plain },
    };
    int i = 0;
    for (const ThemeCase& c : cases)
        EXPECT_EQ(GroundThemes::of(specOf(c, "theme-table-" + std::to_string(i++))), c.expected) << c.prompt.value_or("-") << " / " << c.name;
}

TEST(GroundTheme, EachCompleteKeyIsJudgedOnce)
{
    WorldSpec spec = specOf({ "a quiet town", "Mill", false, std::nullopt, GroundTheme::plain }, "theme-memo");
    // Earlier judgements are already in the counter, so only the difference means anything: one
    // after two equal calls, two after the renaming.
    auto before = GroundThemes::judgements();
    EXPECT_EQ(GroundThemes::of(spec), GroundTheme::plain);
    EXPECT_EQ(GroundThemes::of(spec), GroundTheme::plain);
    EXPECT_EQ(GroundThemes::judgements(), before + 1);
    // A renamed world is judged afresh, so the name's words count.
    spec.name = "Haunted Mill";
    EXPECT_EQ(GroundThemes::of(spec), GroundTheme::swamp);
    EXPECT_EQ(GroundThemes::judgements(), before + 2);
}

TEST(GroundTheme, ManyThreadsAgree)
{
    WorldSpec spec = specOf({ "a bayou village", "", false, std::nullopt, GroundTheme::swamp }, "theme-threads");
    // Sized before the threads start, so no element moves while they write. Each thread has its
    // own element and needs no lock; i is captured by value because the loop goes on changing it.
    std::vector<GroundTheme> answers(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < answers.size(); ++i)
        threads.emplace_back([&, i] { answers[i] = GroundThemes::of(spec); });
    // The threads hold references to spec and answers, so all must finish before the answers are
    // read.
    for (auto& thread : threads)
        thread.join();
    for (GroundTheme answer : answers)
        EXPECT_EQ(answer, GroundTheme::swamp);
}
