#include "core/HalfWorld/Props/PropDraw.h"

#include "core/HalfWorld/Foundation/Canvas.h"
#include "core/HalfWorld/Props/Sculpt.h"
#include "core/HalfWorld/Props/TinyFont.h"
#include "platform/base/Log.h"

#include <algorithm>
#include <memory>
#include <string>

namespace dioravel::PropLibrary {

namespace {

// The recipes are not written yet: every prop is drawn as a plain lettered stone block.
constexpr int standInWidth = 24;
constexpr int standInHeight = 28;
constexpr std::size_t standInLetters = 4;

}

PropArt Draw::make()
{
    if (!kind)
        return fallback();
    return standIn(rawValue(*kind));
}

PropArt Draw::fallback()
{
    return standIn(req ? std::string_view(req->noun) : nounOfNothing);
}

PropArt Draw::standIn(std::string_view label) const
{
    Log::debug("props: no recipe yet for \"" + std::string(label) + "\", drawing a stand-in block");
    Sculpt model(standInWidth, standInHeight);
    PropMat stone {
        .ramp = PropMat::rampFor(pal.stone, pal),
        .tex = PropMat::Tex::stone,
        .outline = pal.outline,
        .alt = std::nullopt,
        .flat = false,
    };
    int material = model.mat(stone);
    model.box(2, 8, standInWidth - 4, standInHeight - 10, 5, 0, material);

    std::string letters(label.substr(0, std::min(label.size(), standInLetters)));
    RGBA ink = pal.stone.scaled(0.45);
    Canvas canvas = model.render([&](Canvas& c) { TinyFont::draw(letters, c, 4, 13, ink); }, seed);
    auto [left, right] = model.footSpan(4);
    int footX = (left + right) / 2;
    double span = double(right - left + 1);
    return PropArt(std::make_shared<Canvas>(std::move(canvas)), footX, model.bottom() - 1,
        { 0, 0, 0.55 * span, 2.5 }, { 0.75 * span, 5 });
}

}
