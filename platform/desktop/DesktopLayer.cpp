#include "platform/desktop/DesktopLayer.h"

#include "platform/desktop/Desktop.h"
#include "platform/desktop/IconArt.h"
#include "platform/desktop/Thumbnails.h"

#include <cmath>
#include <map>

namespace dioravel {

namespace {

void blendInto(const DeviceBuffer& target, const Image& picture, const PixelBox& at, const PixelBox& clip)
{
    PixelBox box = at.intersected(clip).intersected({ 0, 0, target.width, target.height });
    if (box.isEmpty())
        return;
    bool bgra = target.order == PixelOrder::bgra;
    for (int y = box.top; y < box.bottom; ++y) {
        const std::uint8_t* source = picture.pixel(box.left - at.left, y - at.top);
        std::uint8_t* row = target.pixels + std::size_t(y) * target.stride + std::size_t(box.left) * 4;
        for (int x = box.left; x < box.right; ++x, source += 4, row += 4) {
            int alpha = source[3];
            if (alpha == 0)
                continue;
            int keep = 255 - alpha;
            std::uint8_t red = source[bgra ? 2 : 0];
            std::uint8_t blue = source[bgra ? 0 : 2];
            // Premultiplied over; truncation after adding half rounds.
            row[0] = std::uint8_t(red + (row[0] * keep + 127) / 255);
            row[1] = std::uint8_t(source[1] + (row[1] * keep + 127) / 255);
            row[2] = std::uint8_t(blue + (row[2] * keep + 127) / 255);
            row[3] = std::uint8_t(alpha + (row[3] * keep + 127) / 255);
        }
    }
}

}

DesktopLayer::DesktopLayer(Desktop& desktop, Thumbnails& thumbnails, const Screen& screen)
    : m_desktop(desktop)
    , m_thumbnails(thumbnails)
    , m_screen(screen)
{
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
    auto top = int(std::lround((m_screen.frame.maxY() - rect.maxY()) * scale));
    return { left, top, left + int(std::lround(rect.width * scale)), top + int(std::lround(rect.height * scale)) };
}

void DesktopLayer::update()
{
    PixelBox screen { 0, 0, m_screen.pixelWidth(), m_screen.pixelHeight() };
    std::map<std::string, Shown*> before;
    for (Shown& shown : m_shown)
        before.emplace(shown.name, &shown);
    std::vector<Shown> now;
    double scale = m_screen.backingScaleFactor;
    int side = IconArt::iconPixels(scale);
    for (const DesktopIcon& icon : m_desktop.icons()) {
        PixelBox box = boxOf(icon.centre);
        if (!box.intersects(screen))
            continue;
        Shown shown { icon.name, box, icon.revision, {} };
        auto old = before.find(icon.name);
        if (old != before.end()) {
            Shown& was = *old->second;
            before.erase(old);
            if (was.revision == icon.revision) {
                if (!(was.box == box)) {
                    m_damage.push_back(was.box);
                    m_damage.push_back(box);
                }
                shown.picture = std::move(was.picture);
                now.push_back(std::move(shown));
                continue;
            }
            m_damage.push_back(was.box);
        }
        const Image* thumbnail = icon.kind == IconKind::image
            ? m_thumbnails.get(m_desktop.folder() / icon.name, icon.modified, side) : nullptr;
        shown.picture = IconArt::draw({ icon.name, icon.kind, thumbnail, m_desktop.selected() == icon.name }, scale);
        m_damage.push_back(box);
        now.push_back(std::move(shown));
    }
    for (const auto& [name, gone] : before)
        m_damage.push_back(gone->box);
    m_shown = std::move(now);
}

void DesktopLayer::takeDamage(std::vector<PixelBox>& boxes)
{
    boxes.insert(boxes.end(), m_damage.begin(), m_damage.end());
    m_damage.clear();
}

bool DesktopLayer::covers(std::span<const PixelBox> boxes) const
{
    for (const PixelBox& box : boxes) {
        for (const Shown& shown : m_shown) {
            if (shown.box.intersects(box))
                return true;
        }
    }
    return false;
}

void DesktopLayer::draw(const DeviceBuffer& target, std::span<const PixelBox> boxes)
{
    for (const Shown& shown : m_shown) {
        for (const PixelBox& box : boxes) {
            if (shown.box.intersects(box))
                blendInto(target, shown.picture, shown.box, box);
        }
    }
}

}
