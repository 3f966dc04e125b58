#pragma once

#include "platform/display/Screen.h"
#include "platform/display/ViewLayer.h"
#include "platform/image/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dioravel {

class Desktop;
class Thumbnails;

// The Desktop's icons over one screen's scene, at the screen's own resolution. An icon's picture
// is made again only when its looks change, and only the boxes of icons that moved or changed
// are drawn again. Main thread only.
class DesktopLayer final : public ViewLayer {
public:
    // `desktop` and `thumbnails` must outlive the layer.
    DesktopLayer(Desktop& desktop, Thumbnails& thumbnails, const Screen& screen);
    ~DesktopLayer() override;
    DesktopLayer(const DesktopLayer&) = delete;
    DesktopLayer& operator=(const DesktopLayer&) = delete;

    void takeDamage(std::vector<PixelBox>& boxes) override;
    bool covers(std::span<const PixelBox> boxes) const override;
    void draw(const DeviceBuffer& target, std::span<const PixelBox> boxes) override;

    // The device box an icon centred at `centre` covers on this screen.
    PixelBox boxOf(Point centre) const;

private:
    // One row of a picture: from its first pixel that is not clear to its last, and whether all
    // of them are opaque; empty when the whole row is clear.
    struct Row {
        int start = 0;
        int end = 0;
        bool opaque = false;
    };
    struct Shown {
        std::string name;
        PixelBox box;
        std::uint64_t revision = 0;
        Image picture;
        // The picture with red and blue swapped, for targets in that order.
        Image swapped;
        std::vector<Row> rows;
    };

    static void prepare(Shown& shown);
    static void blendInto(const DeviceBuffer& target, const Shown& shown, const PixelBox& clip);

    void update();

    Desktop& m_desktop;
    Thumbnails& m_thumbnails;
    Screen m_screen;
    std::uint64_t m_listener = 0;
    // In listing order: later ones are drawn over earlier ones.
    std::vector<Shown> m_shown;
    // Around every shown icon: most of the scene's boxes miss it.
    PixelBox m_bounds;
    std::vector<PixelBox> m_damage;
};

}
