#pragma once

#include "core/HalfWorld/Ambient/AmbientLibrary.h"
#include "core/HalfWorld/Ambient/HalfAmbience.h"
#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "platform/runloop/RandomSource.h"
#include "platform/stage/CameraNode.h"
#include "platform/stage/Scene.h"

#include <memory>
#include <string>
#include <vector>

namespace dioravel::test {

// A library with nothing in it: every kind draws its own art.
class NoLibrary final : public AmbientLibrary {
public:
    std::vector<LibrarySprite> scored(const std::vector<std::string>&, std::optional<std::string_view>, bool) const override { return {}; }
    std::vector<TexturePtr> frames(const LibrarySprite&) const override { return {}; }
};

// Draws that never surprise: every range gives the point at `fraction` of its width, whole
// numbers their low end, coins `heads`.
class SteadyRandom final : public RandomSource {
public:
    double fraction = 0.5;
    bool heads = false;
    std::size_t uniforms = 0;
    double uniform(double low, double high) override
    {
        ++uniforms;
        return high > low ? low + (high - low) * fraction : low;
    }
    std::int64_t uniformInt(std::int64_t low, std::int64_t) override { return low; }
    bool coin() override { return heads; }
};

// A world ambient life can fill without a top-down scene: a hand-made map (all low ground), a
// plain 320 x 200 scene whose camera looks at the map's middle, the hero, blockers, the sky's
// night and the draws.
class AmbientStage final : public AmbientHost {
public:
    explicit AmbientStage(int cols = 40, int rows = 25, int tile = 16)
        : field(Theme {}, tile, cols, rows)
    {
        settings.layout = WorldSpec::Layout::generated;
        settings.trees = WorldSpec::Trees::none;
        scene->addChild(cam);
        cam->setPosition({ cols * tile / 2.0, rows * tile / 2.0 });
    }

    // Water over the tiles [c0, c1] x [r0, r1].
    void water(int c0, int r0, int c1, int r1) { field.fill(c0, r0, c1 - c0 + 1, r1 - r0 + 1, Tile::water); }
    // Map pixels of the view's top-left corner.
    Point viewCorner() const { return { cam->position().x - 160, field.rows * field.tile - cam->position().y - 100 }; }

    Node* world() override { return gone ? nullptr : scene.get(); }
    Node* camera() override { return gone ? nullptr : cam.get(); }
    const WorldSpec& spec() const override { return settings; }
    const WorldMap& map() const override { return field; }
    Point cameraPosition() const override { return cam->position(); }
    Size viewSize() const override { return scene->size; }
    Point hero() const override { return heroAt; }
    std::span<const Rect> blockers() const override { return blockerList; }
    std::optional<double> skyNight() const override { return night; }
    RandomSource& random() override { return *draws; }

    std::shared_ptr<Scene> scene = std::make_shared<Scene>(Size { 320, 200 });
    std::shared_ptr<CameraNode> cam = std::make_shared<CameraNode>();
    WorldSpec settings;
    WorldMap field;
    Point heroAt { -1000, -1000 };
    std::vector<Rect> blockerList;
    std::optional<double> night = 0.0;
    SteadyRandom steady;
    RandomSource* draws = &steady;
    bool gone = false;
};

// Ambient life over a stage, with its own empty library and art cache, at a fixed density.
struct AmbientWorld {
    std::shared_ptr<AmbientStage> stage;
    NoLibrary library;
    AmbientArt art { library };
    double densityNow = 0.6;
    std::shared_ptr<HalfAmbience> life;

    explicit AmbientWorld(std::shared_ptr<AmbientStage> stage_ = std::make_shared<AmbientStage>())
        : stage(std::move(stage_))
    {
    }

    HalfAmbience& make(HalfAmbience::Recipes recipes, std::vector<PlacedItem> items = {})
    {
        stage->scene->step(clock);
        life = HalfAmbience::make(stage, std::move(items), std::move(recipes), art, [this] { return densityNow; });
        return *life;
    }

    // Frames of dt seconds for so long: the life's step, then the scene's actions.
    void run(double seconds, double dt = 0.05)
    {
        for (double done = 0; done < seconds - 1e-9; done += dt) {
            life->update(dt);
            clock += dt;
            stage->scene->step(clock);
        }
    }

    double clock = 1;
};

}
