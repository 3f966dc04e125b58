#pragma once

#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Ground/GroundRenderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

namespace dioravel::test {

// A palette in which every colour the ground painters read is distinct, so that a pixel tells
// which rule painted it.
inline Palette distinctPalette()
{
    Palette palette;
    RGBA Palette::*fields[] = { &Palette::grassDark, &Palette::grass, &Palette::grassMid, &Palette::grassLight,
        &Palette::grassTip, &Palette::tuftDark, &Palette::tuftLight, &Palette::tuftTip, &Palette::stoneDark,
        &Palette::stone, &Palette::stoneLight, &Palette::stoneTop, &Palette::brickMortar, &Palette::brick,
        &Palette::brickLight, &Palette::capTop, &Palette::cap, &Palette::edge, &Palette::woodDark, &Palette::wood,
        &Palette::woodLight, &Palette::woodTop, &Palette::snowShade, &Palette::iceDeep, &Palette::ice,
        &Palette::iceLight, &Palette::iceShine, &Palette::seaDeep, &Palette::sea, &Palette::seaLight,
        &Palette::icicle, &Palette::icicleDark, &Palette::coldShadow, &Palette::moss };
    int i = 0;
    for (RGBA Palette::*field : fields) {
        palette.*field = { std::uint8_t(30 + 6 * i), std::uint8_t(240 - 5 * i), std::uint8_t(60 + 37 * i % 150), 255 };
        ++i;
    }
    return palette;
}

struct FieldSpec {
    WorldSpec::Layout layout = WorldSpec::Layout::generated;
    bool snow = false;
    std::uint64_t seed = 0;
    std::optional<WorldSpec::Walls> walls = std::nullopt;
    bool frozenSea = false;
    std::optional<std::string> time = std::nullopt;
    // The distinct palette when absent.
    std::optional<Palette> palette = std::nullopt;
};

// A field of lower tiles at 16 pixels a tile, with the distinct palette, painted with that palette
// and its snow flag. Set tiles through at() before painting.
class GroundField {
public:
    GroundField(int cols, int rows, FieldSpec field = {})
        : renderer(WorldMap(theme(field), 16, cols, rows), PaintContext { distinctPalette(), field.snow })
    {
    }

    GroundRenderer renderer;

    const Palette& palette() const { return renderer.map.theme.spec.palette; }
    int tile() const { return renderer.map.tile; }
    Tile& at(int c, int r) { return renderer.map.tiles[std::size_t(r)][std::size_t(c)]; }
    // Every tile of a column range in one row.
    void set(int firstColumn, int lastColumn, int row, Tile kind)
    {
        for (int c = firstColumn; c <= lastColumn; ++c)
            at(c, row) = kind;
    }
    Canvas blank() const { return Canvas(renderer.map.cols * tile(), renderer.map.rows * tile()); }
    // The painted ground; the test fails at once when there is none.
    Canvas rendered() const
    {
        auto ground = renderer.render();
        if (!ground)
            ADD_FAILURE() << ground.error().message;
        return ground ? **ground : blank();
    }

private:
    static Theme theme(const FieldSpec& field)
    {
        WorldSpec spec;
        spec.id = "ground-test";
        spec.layout = field.layout;
        spec.snow = field.snow;
        spec.seed = field.seed;
        spec.walls = field.walls;
        spec.frozenSea = field.frozenSea;
        spec.palette = field.palette.value_or(distinctPalette());
        spec.time = field.time;
        return Theme { spec };
    }
};

}
