/*
 * Runs a real scene with the ambient life plugin and checks when the life appears, that it appears
 * once, and which worlds it serves. Density and random draws are fixed first, since the scene
 * reads both as it fills the meadow. Setting up the scene must add no creatures; stepping it does.
 */
#include "core/HalfWorld/Ambient/AmbientLife.h"
#include "core/HalfWorld/Ambient/AmbienceSettings.h"
#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "core/HalfWorld/Scene/ScenePlugins.h"
#include "tests/core/HalfWorld/Ambient/AmbientStage.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

// A meadow with a pond, shown by a real top-down scene given ambient life.
TEST(AmbientLife, TheSceneGrowsItsLifeOnItsFirstFrameAndStepsIt)
{
    test::ScopedEnv density(AmbienceSettings::densityVariable, "0.6");
    WorldSpec spec;
    spec.id = "ambient-meadow";
    spec.name = "Meadow";
    spec.layout = WorldSpec::Layout::generated;
    spec.trees = WorldSpec::Trees::none;
    Theme theme { spec };
    auto map = std::make_shared<WorldMap>(theme, 16, 40, 30);
    // With 16-pixel tiles the pond covers x 384 to 512 and y 192 to 320, clear of the spawn at x
    // 160.
    map->fill(24, 12, 8, 8, Tile::water);
    map->spawn = { 160, 240 };
    // The settings keep only a pointer to the draws, so they are declared before the scene and
    // outlive it.
    test::SteadyRandom draws;
    HalfWorldSettings settings;
    settings.random = &draws;
    settings.skyEnabled = false;
    settings.plugins = { AmbientLife::plugin() };
    auto scene = std::make_shared<HalfWorldScene>(Size { 480, 320 }, theme, map, settings);
    scene->avatar().presetCharacters = std::vector<Hero> { Hero::wanderer() };
    scene->didMove();

    auto tagged = [&](std::string_view layer) {
        return std::ranges::count_if(scene->children(), [&](const auto& node) { return node->contentLayer() == layer; });
    };
    EXPECT_EQ(tagged("creatures"), 0) << "nothing before the first frame";
    for (int frame = 0; frame < 60; ++frame)
        scene->step(1 + frame / 30.0);
    // Exactly one after 60 frames: later steps must not build the life again.
    EXPECT_EQ(std::ranges::count_if(scene->sceneCamera().node->children(), [](const auto& node) { return node->name == "ambient-life"; }), 1);
    EXPECT_GE(tagged("creatures"), 3) << "rabbits and their shadows, ducks, butterflies";

    WorldSpec baked = spec;
    baked.layout = WorldSpec::Layout::baked;
    EXPECT_TRUE(ScenePlugins::serving(settings.plugins, baked).empty()) << "a pre-rendered world has no ambient life";
}

}
}
