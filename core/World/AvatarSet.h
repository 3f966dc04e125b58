#pragma once

#include "core/World/AvatarAnim.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/Texture.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dioravel {

using AvatarFrames = std::vector<TexturePtr>;

// One carrying action of an avatar: frames per direction (always east), its rate and the frame
// at which the item is taken or let go.
struct AvatarActionClip {
    std::map<AvatarDirection, AvatarFrames> frames;
    double fps = defaultActionFps;
    int contact = 0;
};

// A loaded avatar: east-facing frames of every required animation, frame rates, cell and feet,
// and the body's measures. Copied to every consumer; the textures are shared.
struct AvatarSet {
    std::string id;
    std::array<AvatarFrames, allAvatarAnims.size()> anims;
    std::array<std::optional<double>, allAvatarAnims.size()> fpsByAnim;
    Size cellSize;
    Point feet; // in cell pixels from the cell's top-left corner
    double bodyHeight = 0;
    double bodyWidth = 0;
    std::map<AvatarAnim, std::map<AvatarDirection, AvatarFrames>> directional;
    std::map<AvatarDirection, AvatarFrames> turn;
    double turnFps = defaultTurnFps;
    std::map<AvatarAction, AvatarActionClip> actions;

    const AvatarFrames& frames(AvatarAnim anim) const { return anims[std::size_t(anim)]; }
    // The manifest's rate, else the animation's default.
    double fps(AvatarAnim anim) const { return fpsByAnim[std::size_t(anim)].value_or(defaultFps(anim)); }
    // The clip when the avatar has one with east frames.
    const AvatarActionClip* action(AvatarAction action) const
    {
        auto found = actions.find(action);
        if (found == actions.end())
            return nullptr;
        auto east = found->second.frames.find(AvatarDirection::east);
        return east != found->second.frames.end() && !east->second.empty() ? &found->second : nullptr;
    }
};

}
