/*
 * Keeps a finished picture for each icon that touches one screen and lays these into the screen's
 * device buffer. Each change of the desktop runs an update, which reuses pictures whose revision
 * is unchanged, draws the others, and collects the boxes where pixels changed. takeDamage hands
 * those boxes over once, and draw paints only inside the boxes it is given. Boxes are device
 * pixels of this screen counted from its top left, while icon centres are global points with y up.
 */
#include "platform/desktop/DesktopLayer.h"

#include "platform/desktop/Desktop.h"
#include "platform/desktop/IconArt.h"
#include "platform/desktop/Thumbnails.h"
#include "platform/stage/BlendRuns.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace dioravel {

// Icons are drawn again every frame the scene changes under them: clear rows and the clear ends
// of rows are passed by, a row of opaque pixels is copied, and any other row is laid over in one
// run of bytes (in which an opaque pixel is copied and a clear one leaves the scene as it is), since
// a row's many short runs of edge and label pixels cost more as runs than as bytes.
void DesktopLayer::prepare(Shown& shown)
{
    const Image& picture = shown.picture;
    shown.swapped = picture;
    // Swaps the first and third byte of each pixel once here, so that drawing to a bgra target
    // needs no conversion per row.
    for (std::size_t i = 0; i < shown.swapped.pixels.size(); i += 4)
        std::swap(shown.swapped.pixels[i], shown.swapped.pixels[i + 2]);
    shown.rows.assign(std::size_t(picture.height), Row {});
    for (int y = 0; y < picture.height; ++y) {
        auto alpha = [&](int x) { return picture.pixel(x, y)[3]; };
        int start = 0;
        while (start < picture.width && alpha(start) == 0)
            ++start;
        int end = picture.width;
        while (end > start && alpha(end - 1) == 0)
            --end;
        bool opaque = true;
        for (int x = start; x < end && opaque; ++x)
            opaque = alpha(x) == 255;
        // The span is half open: alphas 0, 0, 255, 128, 0 give start 2, end 4, not opaque. A fully
        // clear row ends with start equal to end and is skipped when drawing, whatever its opaque
        // flag says.
        shown.rows[std::size_t(y)] = { start, end, opaque };
    }
}

void DesktopLayer::blendInto(const DeviceBuffer& target, const Shown& shown, const PixelBox& clip)
{
    const PixelBox& at = shown.box;
    // Cut to the target as well as the clip, since an icon may hang over the screen's edge and the
    // rows below are written straight to memory.
    PixelBox box = at.intersected(clip).intersected({ 0, 0, target.width, target.height });
    if (box.isEmpty())
        return;
    const Image& picture = target.order == PixelOrder::bgra ? shown.swapped : shown.picture;
    for (int y = box.top; y < box.bottom; ++y) {
        int row = y - at.top;
        const Row& span = shown.rows[std::size_t(row)];
        // Moves the row's span into target columns. With the box at 100, a span of 2 to 4 and a
        // clip from 103, this gives 103 to 104, read from picture column 3.
        int left = std::max(span.start + at.left, box.left);
        int right = std::min(span.end + at.left, box.right);
        if (left >= right)
            continue;
        const std::uint8_t* source = picture.pixel(left - at.left, row);
        std::uint8_t* pixel = target.pixels + std::size_t(y) * target.stride + std::size_t(left) * 4;
        if (span.opaque)
            std::memcpy(pixel, source, std::size_t(right - left) * 4);
        else
            BlendRuns::over(source, right - left, pixel, 255);
    }
}

DesktopLayer::DesktopLayer(Desktop& desktop, Thumbnails& thumbnails, const Screen& screen)
    : m_desktop(desktop)
    , m_thumbnails(thumbnails)
    , m_screen(screen)
{
    // The listener captures this object, so the destructor has to remove it, and the desktop must
    // outlive the layer.
    m_listener = m_desktop.addListener([this] { update(); });
    update();
}

DesktopLayer::~DesktopLayer()
{
    m_desktop.removeListener(m_listener);
}

PixelBox DesktopLayer::boxOf(Point centre) const
{
    Rect rect = IconArt::rect(centre);
    double scale = m_screen.backingScaleFactor;
    // Whole device pixels, rounded half away from zero, so the picture is never resampled.
    auto left = int(std::lround((rect.minX() - m_screen.frame.minX()) * scale));
    // Points count up from the bottom and pixels down from the top: with the screen's top at 1000,
    // an icon's top at 990 and a scale of 2, the result is 20.
    auto top = int(std::lround((m_screen.frame.maxY() - rect.maxY()) * scale));
    // The size is rounded apart from the position, so an icon has the same box size wherever it
    // lies and a moved one can keep its picture.
    return { left, top, left + int(std::lround(rect.width * scale)), top + int(std::lround(rect.height * scale)) };
}

void DesktopLayer::update()
{
    PixelBox screen { 0, 0, m_screen.pixelWidth(), m_screen.pixelHeight() };
    std::map<std::string, Shown*> before;
    // Points into m_shown, whose pictures are moved out below; the old list must stay in place
    // until the end.
    for (Shown& shown : m_shown)
        before.emplace(shown.name, &shown);
    std::vector<Shown> now;
    double scale = m_screen.backingScaleFactor;
    int side = IconArt::iconPixels(scale);
    for (const DesktopIcon& icon : m_desktop.icons()) {
        PixelBox box = boxOf(icon.centre);
        // Skipped before its old entry is taken out of `before`, so an icon that has left this
        // screen is treated as gone and its old box is repainted.
        if (!box.intersects(screen))
            continue;
        Shown shown;
        shown.name = icon.name;
        shown.box = box;
        shown.revision = icon.revision;
        auto old = before.find(icon.name);
        if (old != before.end()) {
            Shown& was = *old->second;
            before.erase(old);
            // Same revision, same picture: only a move needs repainting, both where the icon was
            // and where it is now.
            if (was.revision == icon.revision) {
                if (!(was.box == box)) {
                    m_damage.push_back(was.box);
                    m_damage.push_back(box);
                }
                shown.picture = std::move(was.picture);
                shown.swapped = std::move(was.swapped);
                shown.rows = std::move(was.rows);
                now.push_back(std::move(shown));
                continue;
            }
            // The picture changes, so the old box is repainted here and the new one after drawing.
            m_damage.push_back(was.box);
        }
        const Image* thumbnail = icon.kind == IconKind::image
            ? m_thumbnails.get(m_desktop.folder() / icon.name, icon.modified, side)
            : nullptr;
        shown.picture = IconArt::draw({ icon.name, icon.kind, thumbnail, m_desktop.selected() == icon.name }, scale);
        prepare(shown);
        m_damage.push_back(box);
        now.push_back(std::move(shown));
    }
    // What is left was shown before and is not now.
    for (const auto& [name, gone] : before)
        m_damage.push_back(gone->box);
    m_shown = std::move(now);
    // One box around all icons, used by covers and draw to reject far-off boxes without a look at
    // each icon.
    m_bounds = {};
    for (const Shown& shown : m_shown)
        m_bounds = m_bounds.united(shown.box);
}

void DesktopLayer::takeDamage(std::vector<PixelBox>& boxes)
{
    // Appends to what the caller already has, then forgets the boxes, so each change is reported
    // once.
    boxes.insert(boxes.end(), m_damage.begin(), m_damage.end());
    m_damage.clear();
}

bool DesktopLayer::covers(std::span<const PixelBox> boxes) const
{
    for (const PixelBox& box : boxes) {
        if (!box.intersects(m_bounds))
            continue;
        // The common bounds also span the gaps between icons, so touching them proves nothing yet.
        for (const Shown& shown : m_shown) {
            if (shown.box.intersects(box))
                return true;
        }
    }
    return false;
}

void DesktopLayer::draw(const DeviceBuffer& target, std::span<const PixelBox> boxes)
{
    // The boxes do not overlap: each pixel still gets the icons in order.
    for (const PixelBox& box : boxes) {
        if (!box.intersects(m_bounds))
            continue;
        // Listing order puts later icons over earlier ones, which matches the backward search in
        // Desktop::iconAt.
        for (const Shown& shown : m_shown) {
            if (shown.box.intersects(box))
                blendInto(target, shown, box);
        }
    }
}

}
