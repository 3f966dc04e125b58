/*
 * Lays pictures out in a grid of equal cells, sized by the widest and the tallest picture. Each
 * picture starts at its cell's top left corner, with its name in doubled letters below the cell.
 */
#include "WorldSheet.h"

#include "core/HalfWorld/Props/TinyFont.h"

#include <algorithm>

namespace dioravel {

namespace {

constexpr int margin = 8;
constexpr int captionHeight = 14;
constexpr int letterZoom = 2;
constexpr RGBA sheetGround { 24, 24, 28, 255 };
constexpr RGBA captionInk { 230, 230, 220, 255 };

}

Canvas WorldSheet::render() const
{
    // Also keeps a column count of zero away from the divisions below.
    if (pictures.empty() || columns < 1)
        return Canvas(1, 1, sheetGround);
    int cellWidth = 0;
    int cellHeight = 0;
    for (const Picture& picture : pictures) {
        cellWidth = std::max(cellWidth, picture.canvas.width());
        cellHeight = std::max(cellHeight, picture.canvas.height());
    }
    // Rounds up so that a part-filled last row counts: 7 pictures in 3 columns give (7 + 2) / 3 =
    // 3.
    const int rows = (int(pictures.size()) + columns - 1) / columns;
    const int pitchX = cellWidth + margin;
    const int pitchY = cellHeight + captionHeight + margin;
    Canvas sheet(margin + columns * pitchX, margin + rows * pitchY, sheetGround);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const int left = margin + int(i) % columns * pitchX;
        const int top = margin + int(i) / columns * pitchY;
        sheet.draw(pictures[i].canvas, left, top);
        // Letters at twice their size: one small canvas, enlarged pixel by pixel.
        Canvas caption(cellWidth / letterZoom, TinyFont::glyphHeight);
        // Half the cell's width, so the doubled letters stay within the cell.
        TinyFont::draw(pictures[i].name, caption, 0, 0, captionInk);
        for (int y = 0; y < caption.height() * letterZoom; ++y) {
            for (int x = 0; x < caption.width() * letterZoom; ++x)
                sheet.set(left + x, top + cellHeight + 2 + y, caption.px[std::size_t(y / letterZoom * caption.width() + x / letterZoom)]);
        }
    }
    return sheet;
}

}
