/*
 * Keeps one painted strip sliding along the bottom of the view. The constructor paints it once,
 * shares the texture between two children of the camera and records the width as the repeat
 * period. It gives them no position, so update has to run before they stand in place.
 */
#include "core/HalfWorld/Scene/ForegroundLayer.h"

#include "core/HalfWorld/Scene/ForegroundStrip.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

Size ForegroundLayer::stripSize(Size view)
{
    const int width = int(view.width) + extraWidth; // truncated
    const int height = std::max(int(view.height * 0.2), minHeight); // truncated
    return { double(width), double(height) };
}

std::array<Point, 2> ForegroundLayer::placement(Point camera, Size view, double mapHeight, double period)
{
    // fmod keeps the camera's sign, so negative results shift by one period to hold off above
    // -period and at most 0. With period 500, x = 100 gives -30 and x = -100 gives -470; the
    // second copy follows one period to the right.
    const double c = std::fmod(camera.x * parallax, period);
    const double off = c < 0 ? -c - period : -c;
    const double dy = std::clamp((camera.y - mapHeight / 2) * verticalFollow, -verticalCap, verticalCap);
    const double y = std::round(-2 - view.height / 2 + dy);
    return { Point { std::round(off - view.width / 2), y }, Point { std::round(period + off - view.width / 2), y } };
}

ForegroundLayer::ForegroundLayer(const WorldSpec& spec, const WorldPaintContext& paint, Size view, Node& camera)
{
    const Size size = stripSize(view);
    m_period = size.width;
    Canvas strip = ForegroundHD::strip(int(size.width), int(size.height), spec, paint);
    TexturePtr texture = Texture::make(strip.image(), Filtering::nearest);
    for (auto& copy : m_copies) {
        copy = std::make_shared<SpriteNode>(texture);
        copy->setAnchorPoint({ 0, 0 });
        copy->setZPosition(z);
        copy->userData[std::string(Node::layerKey)] = std::string("props");
        camera.addChild(copy);
    }
}

void ForegroundLayer::update(Point camera, Size view, double mapHeight)
{
    const auto places = placement(camera, view, mapHeight, m_period);
    m_copies[0]->setPosition(places[0]);
    m_copies[1]->setPosition(places[1]);
}

}
