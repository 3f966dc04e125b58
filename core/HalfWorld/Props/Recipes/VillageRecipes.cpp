#include "core/HalfWorld/Props/Recipes/VillageRecipes.h"

#include "core/HalfWorld/Foundation/Canvas.h"
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Sculpt.h"
#include "core/HalfWorld/Props/TinyFont.h"
#include "platform/base/Log.h"

#include <memory>
#include <string>

namespace dioravel::PropLibrary {

namespace {

constexpr int firstVillageKind = 35;
constexpr int lastVillageKind = 60;

// A kind whose recipe is not written yet: a plain stone block lettered with the kind's name.
PropArt notWrittenYet(const Draw& draw, Kind kind)
{
    constexpr int width = 24;
    constexpr int height = 28;
    std::string name(rawValue(kind));
    Log::debug("props: the " + name + " recipe is not written yet, drawing a lettered block");
    Sculpt model(width, height);
    int stone = model.mat({ .ramp = PropMat::rampFor(draw.pal.stone, draw.pal), .tex = PropMat::Tex::stone, .outline = draw.pal.outline });
    model.box(2, 8, width - 4, height - 10, 5, 0, stone);
    RGBA ink = draw.pal.stone.scaled(0.45);
    Canvas canvas = model.render([&](Canvas& c) { TinyFont::draw(name.substr(0, 4), c, 4, 13, ink); }, draw.seed);
    auto [left, right] = model.footSpan(4);
    double span = double(right - left + 1);
    return PropArt(std::make_shared<Canvas>(std::move(canvas)), (left + right) / 2, model.bottom() - 1,
        { 0.22 * span + 2, 0, 0.55 * span + 2, 2.5 }, { 0.75 * span, 5 });
}

}

bool isVillageKind(Kind kind)
{
    int raw = ordinal(kind);
    return raw >= firstVillageKind && raw <= lastVillageKind;
}

PropArt drawVillageKind(Draw& draw, Kind kind)
{
    return notWrittenYet(draw, kind);
}

}
