#pragma once

#include "core/SideView/Scene/SwayWave.h"
#include "platform/stage/Effect.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/PixelMath.h"
#include "platform/stage/Texture.h"
#include "platform/stage/Uniforms.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace dioravel::FoliageSway {

// The sprite's own picture, kept in step by syncTint, so that the effect can read whole rows.
inline constexpr std::string_view pictureUniform = "u_picture";

// std::floor(x) held within 0...count - 1, without a floor: the whole part of a number past 1 is
// its truncation. Texel and cell indices are found so for each pixel of a row.
inline int wholeIndex(double x, int count)
{
    if (!(x >= 1))
        return 0;
    return x >= count - 1 ? count - 1 : int(x);
}

// The phases of a table's moving cells, each term in an array of its own, and the mask byte of
// each as a fraction of 255.
struct CellPhases {
    std::vector<float> sine;
    std::vector<float> cosine;
    std::vector<float> sine2;
    std::vector<float> cosine2;
    std::vector<float> weight;

    void clear()
    {
        for (auto* column : { &sine, &cosine, &sine2, &cosine2, &weight })
            column->clear();
    }
    void push(const WaveTerms& phase, std::uint8_t strength)
    {
        sine.push_back(phase.sine);
        cosine.push_back(phase.cosine);
        sine2.push_back(phase.sine2);
        cosine2.push_back(phase.cosine2);
        weight.push_back(float(strength) / 255.0f);
    }
};

// What the effect needs of each cell of the texel grid: the mask value, worked out once, and for
// the cells strong enough to move at the amplitude in use, row by row, their phase. The shifts of
// those cells are kept for the last two times asked for, which is what a frame and the check for
// what changed since the last one need; the effect runs on the thread that draws its scene.
class SwayTable {
public:
    struct Shifts {
        double time = 0;
        float amplitude = 0;
        std::uint64_t picture = 0;
        bool known = false;
        std::vector<std::int16_t> values; // by moving cell
        // By row, whether any cell of it is shifted; only where still rows are drawn plain.
        std::vector<std::uint8_t> rowMoves;
    };

    // `showsTexels`: the sprite is drawn one texel per pixel, each cell showing the texel its
    // shift names, so that a cell among texels of its own bytes as far as it can move shows the
    // same at any shift and is left out.
    SwayTable(const TexturePtr& mask, Vec2 cellSize, bool showsTexels);

    Vec2 texel {};
    int columns = 0;
    int rows = 0;
    std::vector<std::uint8_t> strength; // the mask's byte; 0 where the cell never moves
    // The cells that move at the amplitude in use, in order; where each row's start in it (rows
    // counted from the bottom); their phases.
    std::vector<std::uint32_t> moving;
    std::vector<std::uint32_t> rowStart;
    CellPhases phases;

    std::size_t cell(float u, float v) const { return std::size_t(rowOf(v)) * std::size_t(columns) + std::size_t(columnOf(u)); }
    int columnOf(float u) const { return clampToInt(std::floor(u / texel[0]), 0, columns - 1); }
    int rowOf(float v) const { return clampToInt(std::floor(v / texel[1]), 0, rows - 1); }

    // What the effect reads of its uniforms, looked up again only when they change: a frame
    // asks for it on every row.
    struct Settings {
        std::uint64_t revision = 0;
        float amplitude = 0;
        PixelMath::Shade shade { Color::white(), 0, 255 };
        TexturePtr picture;
    };
    const Settings& settings(const Uniforms& uniforms);

    // The picture a cell's texels are looked at in: the sprite's own, when it shows its texels
    // and has one per cell.
    const Texture* shownPicture(const Settings& settings) const;

    const Shifts& at(double time, const Settings& settings);

    // The shift of any cell at the given shifts. `cursor` (an index into `moving`, any value at
    // first) walks along the row while the cells asked for run left to right, as a drawn row's
    // do, instead of searching for each.
    int shiftWalking(const Shifts& shifts, std::size_t cell, std::size_t& cursor) const
    {
        auto row = cell / std::size_t(columns);
        return shiftInRow(shifts, cell, rowStart[row], rowStart[row + 1], cursor);
    }
    // The same within the row whose moving cells are [first, end).
    int shiftInRow(const Shifts& shifts, std::size_t cell, std::size_t first, std::size_t end, std::size_t& cursor) const
    {
        if (cursor < first || cursor > end || (cursor > first && moving[cursor - 1] >= cell))
            cursor = first;
        // A cell far along the row, as the first asked for often is, is searched for.
        constexpr std::size_t walked = 8;
        if (end - cursor > walked && moving[cursor + walked] < cell)
            cursor = std::size_t(std::lower_bound(moving.begin() + std::ptrdiff_t(cursor + walked + 1),
                                     moving.begin() + std::ptrdiff_t(end), std::uint32_t(cell))
                - moving.begin());
        while (cursor < end && moving[cursor] < cell)
            ++cursor;
        return cursor < end && moving[cursor] == cell ? shifts.values[cursor] : 0;
    }

    // The pixels of one row of cells as the stage draws them, left to right, each moved by its
    // cell's shift: the shift is looked up only where the pixels pass into a cell of another shift.
    class RowWalk {
    public:
        RowWalk(const SwayTable& table, const Shifts& shifts, float v);

        // Each pixel i of the row written from the texel under coords[i].u less its cell's shift,
        // of a row of `width` texels. The walk's state is held in locals, which the pixels
        // written cannot alias.
        template<class Write>
        void draw(std::span<const TexCoord> coords, const std::uint8_t* texels, int width, std::span<Pixel> out, Write write)
        {
            const float texel = m_table.texel[0];
            float low = m_low, high = m_high, offset = m_offset;
            for (std::size_t i = 0; i < coords.size(); ++i) {
                const float u = coords[i].u;
                const float x = u / texel;
                if (!(x >= low && x < high)) {
                    enter(x);
                    low = m_low;
                    high = m_high;
                    offset = m_offset;
                }
                // A still cell's offset is +0, which leaves any u as it is.
                write(texels + std::ptrdiff_t(wholeIndex((u - offset) * double(width), width)) * 4, &out[i].r);
            }
        }

        // draw for texels copied as they are, four pixels at a time where the processor can.
        void copy(std::span<const TexCoord> coords, const std::uint8_t* texels, int width, std::span<Pixel> out);

    private:
        void enter(float x);
        // The pixels of copy four at a time, each four within the cells entered; how many it took.
        // Fewer than four are left.
        std::size_t copyFours(std::span<const TexCoord> coords, const std::uint8_t* texels, int width, std::span<Pixel> out);

        const SwayTable& m_table;
        const Shifts& m_shifts;
        std::size_t m_rowStart = 0;
        // The row's moving cells, and the one walked to.
        std::size_t m_first = 0;
        std::size_t m_end = 0;
        std::size_t m_cursor = 0;
        // Where u / texel lies in the cells entered last, whose shift is this offset.
        float m_low = 0;
        float m_high = -1;
        float m_offset = 0;
    };

private:
    // Whether the cell shows the same bytes at every shift it can take: the texels as far as its
    // reach either way are all its own.
    bool showsAlike(const Texture& picture, int cx, int cy, std::uint8_t strength, float amplitude) const;

    // Lists the cells strong enough to move at the amplitude, and which show the difference in
    // the picture when there is one, when either changed; shifts worked out for other cells are
    // then forgotten.
    void findMoving(float amplitude, const Texture* picture);

    std::array<Shifts, 2> m_shifts;
    std::size_t m_newest = 0;
    Settings m_settings;
    bool m_showsTexels = false;
    int m_leastMoving = -1;
    // What the moving cells were last listed for.
    float m_movingAmplitude = 0;
    std::uint64_t m_movingPicture = 0;
};

// Boxes holding the cells whose shifts differ between two times, in the unit square. With
// `plainRows`, a row that starts or stops moving changes whole: the stage then draws it the other
// way, as the plain texture or through the effect, and the two may round a texel apart where the
// sprite is scaled. With the `picture` whose texels the cells show, a cell whose two shifts name
// texels of the same bytes shows the same and is left out: swaying foliage of one colour moves
// over itself.
void changedCells(const SwayTable& table, const SwayTable::Shifts& now, const SwayTable::Shifts& before, bool plainRows,
    const Texture* picture, std::vector<Rect>& changed);

}
