#pragma once

#include "core/Primitives/RGBA.h"
#include "core/World/SkyClock.h"
#include "platform/stage/Color.h"
#include "platform/stage/Texture.h"

#include <span>
#include <string_view>
#include <vector>

namespace dioravel {

class Defaults;

// Small helpers that the lake's and the campus's ambient life share: how dark the hour is for the
// night lights, pixel sprites from rows of characters, and soft round lights.
namespace AmbienceDial {

struct PixelKey {
    char key;
    RGBA colour;
};

// A creature's frames from the asset library: the cell is one frame's size in art pixels.
struct Frames {
    std::vector<TexturePtr> textures;
    double fps = 0;
    Size cell;
};

// 0 by day, 1 at full night: rising from half an hour before sunset to an hour and a half after
// it; falling from three quarters of an hour before sunrise to half an hour after it. Always 0
// with the sky switched off.
double night(double hour, SunTimes sun, bool skyEnabled);

// One pixel a character, row 0 at the top; characters without a colour stay clear. As wide as the
// longest row (1 without rows); nearest filtering.
TexturePtr texture(std::span<const std::string_view> rows, std::span<const PixelKey> colours);

// A size x size disc fading from `inner` at its centre to `outer` at its rim, clear beyond it.
TexturePtr radialGradient(int size, Color inner, Color outer, Filtering filtering);

// A soft white light: 32 x 32, opaque at its centre, clear at its rim; made once.
const TexturePtr& glow();

// Whether the campus map may drift: "havrelle.kestrowPan" when it is a Boolean, else true. Read
// anew at every call.
inline constexpr std::string_view kestrowPanKey = "havrelle.kestrowPan";
bool kestrowPan(const Defaults& defaults);

// The month of the local calendar now, 1...12: the leaves fall thickest in the autumn months.
int monthNow();

}

}
