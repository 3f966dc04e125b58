#pragma once

#include "core/World/AmbienceDial.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

// The lake's small drawn sprites: colours by channel and pictures from rows of characters.
namespace dioravel::LakeSprites {

constexpr RGBA rgb(int r, int g, int b, int a = 255)
{
    return RGBA { std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a) };
}

inline TexturePtr drawn(std::initializer_list<std::string_view> rows, std::initializer_list<AmbienceDial::PixelKey> colours)
{
    return AmbienceDial::texture(std::span(rows.begin(), rows.size()), std::span(colours.begin(), colours.size()));
}

}
