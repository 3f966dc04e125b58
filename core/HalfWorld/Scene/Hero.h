#pragma once

#include "core/HalfWorld/Scene/Facing.h"
#include "platform/base/Result.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/Texture.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace dioravel {

struct AvatarSet;

// One texture of the avatar and whether it is drawn mirrored.
struct HeroFrame {
    TexturePtr texture;
    bool mirrored = false;
};

// The avatar of a top-down world: four-direction art (the drawn Wanderer) or side-view strips
// facing east, mirrored for the west, with optional strips facing the viewer (south) and away
// (north).
struct Hero {
    struct Anim {
        std::vector<TexturePtr> frames; // facing east
        double fps = 10;
        std::optional<std::vector<TexturePtr>> south;
        std::optional<std::vector<TexturePtr>> north;
    };
    // Every facing: a standing frame, then two walking frames.
    using Directional = std::array<std::vector<TexturePtr>, 4>;
    struct SideView {
        Anim idle;
        Anim walk;
        Anim run;
    };

    std::string name;
    std::variant<Directional, SideView> art;
    Size size; // one cell, in texture pixels
    Point anchor; // the feet as a fraction of the cell, x from the left, y from the bottom
    double scale = 1;
    Size shadow; // radii of the ground shadow, before the map scale
    std::optional<Anim> turn;
    std::optional<Anim> carry;

    // Seconds a directional walking frame lasts.
    static constexpr double directionalStep = 0.16;

    // The frame to show for a facing; lastSide is the last of left and right.
    HeroFrame pose(Facing facing, Facing lastSide, bool moving, bool running, double time) const;
    // None without carry frames for the facing.
    std::optional<HeroFrame> carryPose(Facing facing, Facing lastSide, double time) const;
    // None without a turn animation; it holds its last frame.
    std::optional<HeroFrame> turnPose(Facing facing, double time) const;

    bool isDirectional() const { return std::holds_alternative<Directional>(art); }

    // The drawn hooded Wanderer: 16 x 22, feet two pixels above the bottom.
    static Hero wanderer();
    // The side-view avatar set of the wallpaper, as the top-down hero.
    static Hero fromAvatarSet(const AvatarSet& set);
    // An avatar folder ("manifest.json" and its sheet) read for the top-down scene. The failure
    // names the folder and what is wrong.
    static Result<Hero> avatar(const std::filesystem::path& folder);
};

}
