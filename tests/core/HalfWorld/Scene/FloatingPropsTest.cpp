#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/Lighting/Lighting.h"
#include "core/HalfWorld/Props/PropLibraryArt.h"

#include <gtest/gtest.h>

#include <memory>

namespace dioravel {
namespace {

// A post on a wide foot: standing in water, the foot's first row is its waterline.
PropArt post()
{
    auto canvas = std::make_shared<Canvas>(12, 14);
    for (int y = 0; y < 14; ++y)
        for (int x = y < 10 ? 5 : 1; x < (y < 10 ? 7 : 11); ++x)
            canvas->set(x, y, { 120, 90, 60, 255 });
    return PropArt(canvas, 6, 13, { 0, 0, 4, 2 }, { 0, 0 });
}

// Boats, rafts, lily pads and lotus ride on the water: in water they are shown whole, as on land.
// Whatever stands in water is still cut at its waterline.
TEST(FloatingProps, FloatingPropsAreNotCutAtTheWaterline)
{
    const WorldPaintContext drawing = WorldPaintContext::of(Theme::village().spec);
    struct Case {
        const char* name;
        PropArt art;
        bool floats;
    };
    const Case cases[] = {
        { "rowboat", PropLibrary::art(std::string_view("rowboat"), 3, drawing), true },
        { "raft", PropLibrary::art(std::string_view("raft"), 3, drawing), true },
        { "lily pads", PropLibrary::art(std::string_view("lily pads"), 3, drawing), true },
        { "lotus", PropLibrary::art(PropLibrary::Kind::lotus, 3, drawing), true },
        { "reeds", PropLibrary::art(std::string_view("reeds"), 3, drawing), false },
        { "a post on a wide foot", post(), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.art.floats, c.floats);
        Canvas inWater = Lighting::litProp(c.art, true);
        Canvas onLand = Lighting::litProp(c.art, false);
        if (c.floats)
            EXPECT_EQ(inWater, onLand);
        else
            EXPECT_EQ(inWater == onLand, Lighting::wade(*c.art.canvas, c.art.footY, false) == *c.art.canvas);
    }
    EXPECT_NE(Lighting::litProp(post(), true), Lighting::litProp(post(), false));
}

}
}
