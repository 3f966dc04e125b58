#include "platform/display/x11/Occlusion.h"

#include <algorithm>
#include <vector>

namespace dioravel {

namespace {

// Past this many uncovered pieces the area counts as visible: drawing costs frames, a wrong
// pause shows a frozen picture. Tens of windows leave far fewer pieces.
constexpr std::size_t maxPieces = 1024;

// Appends to `out` the parts of `piece` outside `cut`: up to four bands (above, below, left, right).
void subtract(const PixelRect& piece, const PixelRect& cut, std::vector<PixelRect>& out)
{
    auto overlap = intersection(piece, cut);
    if (!overlap) {
        out.push_back(piece);
        return;
    }
    int pieceBottom = piece.y + piece.height;
    int overlapBottom = overlap->y + overlap->height;
    if (overlap->y > piece.y)
        out.push_back({ piece.x, piece.y, piece.width, overlap->y - piece.y });
    if (overlapBottom < pieceBottom)
        out.push_back({ piece.x, overlapBottom, piece.width, pieceBottom - overlapBottom });
    if (overlap->x > piece.x)
        out.push_back({ piece.x, overlap->y, overlap->x - piece.x, overlap->height });
    int pieceRight = piece.x + piece.width;
    int overlapRight = overlap->x + overlap->width;
    if (overlapRight < pieceRight)
        out.push_back({ overlapRight, overlap->y, pieceRight - overlapRight, overlap->height });
}

// Whether anything of the window is drawn over what lies below its frame.
bool shows(const StackedWindow& window)
{
    return window.viewable && window.drawn && !window.hidden && !window.frame.empty();
}

// A window that can hide a screen: an application window, or anything fullscreen. Desktop windows
// show the desktop; panels hide only the strip they stand on (see covered()).
bool hidesScreen(const StackedWindow& window)
{
    return window.fullscreen || window.kind == StackedWindow::Kind::Normal;
}

// Whether the rectangles together cover every pixel of `area`.
bool rectanglesCover(const PixelRect& area, std::span<const PixelRect> rectangles)
{
    if (area.empty())
        return false;
    std::vector<PixelRect> uncovered { area };
    std::vector<PixelRect> next;
    for (const PixelRect& rectangle : rectangles) {
        if (rectangle.empty())
            continue;
        next.clear();
        for (const PixelRect& piece : uncovered)
            subtract(piece, rectangle, next);
        uncovered.swap(next);
        if (uncovered.empty())
            return true;
        if (uncovered.size() > maxPieces)
            return false;
    }
    return false;
}

}

bool Occlusion::covered(std::span<const StackedWindow> stack, XResourceId topLevel, const PixelRect& area)
{
    auto ours
        = std::find_if(stack.begin(), stack.end(), [&](const StackedWindow& entry) { return entry.topLevel == topLevel; });
    auto above = ours == stack.end() ? stack.begin() : ours + 1;
    // Top first: a maximized window on top settles it at once. Panels join the cover, so a
    // maximized window beside a panel hides the screen, but panels alone never do.
    std::vector<PixelRect> frames;
    bool windowOverArea = false;
    for (auto entry = stack.end(); entry != above;) {
        --entry;
        if (!shows(*entry))
            continue;
        if (hidesScreen(*entry))
            windowOverArea = windowOverArea || intersection(entry->frame, area).has_value();
        else if (entry->kind != StackedWindow::Kind::Dock)
            continue;
        frames.push_back(entry->frame);
    }
    return windowOverArea && rectanglesCover(area, frames);
}

}
