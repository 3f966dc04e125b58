#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"

#include <cstdint>
#include <memory>

// The fixed colour set and the small painting steps the village prop drawers share. Ranges are
// inclusive at both ends, as the drawers describe their shapes.
namespace dioravel::VillagePaint {

constexpr RGBA rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return { r, g, b, 255 };
}

inline constexpr RGBA woodLight = rgb(178, 127, 76);
inline constexpr RGBA woodMid = rgb(147, 99, 58);
inline constexpr RGBA woodDark = rgb(107, 69, 41);
inline constexpr RGBA woodTop = rgb(204, 156, 99);
inline constexpr RGBA woodShine = rgb(224, 188, 140);
inline constexpr RGBA woodGroove = rgb(123, 81, 48);
inline constexpr RGBA ink = rgb(74, 47, 30);
inline constexpr RGBA woodOutline = rgb(51, 36, 26);
inline constexpr RGBA stoneBase = rgb(143, 139, 127);
inline constexpr RGBA stoneLight = rgb(169, 165, 151);
inline constexpr RGBA stoneTop = rgb(194, 190, 174);
inline constexpr RGBA stoneShine = rgb(216, 212, 198);
inline constexpr RGBA stoneDark = rgb(110, 107, 98);
inline constexpr RGBA stoneDeep = rgb(78, 75, 69);
inline constexpr RGBA stoneOutline = rgb(69, 66, 60);
inline constexpr RGBA iron = rgb(46, 42, 38);
inline constexpr RGBA nail = rgb(74, 71, 68);
inline constexpr RGBA lampGlass = rgb(255, 211, 110);
inline constexpr RGBA lampCore = rgb(255, 241, 184);
inline constexpr RGBA moss = rgb(126, 149, 49);
inline constexpr RGBA mossLight = rgb(145, 167, 58);
inline constexpr RGBA mossDark = rgb(93, 114, 38);
inline constexpr RGBA white = rgb(255, 255, 255);

// Columns x0 ... x1 of rows y0 ... y1.
inline void fill(Canvas& canvas, int x0, int x1, int y0, int y1, RGBA colour)
{
    canvas.rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1, colour);
}

// A transparent canvas of the drawer's size and the record around it; the drawer paints the
// canvas and closes with its outline.
struct Sprite {
    std::shared_ptr<Canvas> canvas;
    PropArt art;

    Sprite(int width, int height, int footX, int footY, PropArt::Shadow shadow, PropArt::Blocker blocker)
        : canvas(std::make_shared<Canvas>(width, height))
        , art(canvas, footX, footY, shadow, blocker)
    {
    }

    PropArt outlined(RGBA outline)
    {
        canvas->outline(outline);
        return art;
    }
};

}
