#pragma once

#include "platform/stage/Renderer.h"
#include "platform/stage/Scene.h"
#include "platform/stage/SpriteNode.h"
#include "platform/stage/Texture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dioravel::testing {

inline constexpr Pixel red { 255, 0, 0, 255 };
inline constexpr Pixel green { 0, 255, 0, 255 };
inline constexpr Pixel blue { 0, 0, 255, 255 };
inline constexpr Pixel black { 0, 0, 0, 255 };
inline constexpr Pixel clear { 0, 0, 0, 0 };

// A premultiplied texture from pixels given row by row from the top.
inline TexturePtr textureOf(int width, int height, const std::vector<Pixel>& pixels)
{
    Image image = Image::blank(width, height);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const Pixel& p = pixels[i];
        std::uint8_t* out = image.pixels.data() + i * 4;
        out[0] = p.r, out[1] = p.g, out[2] = p.b, out[3] = p.a;
    }
    return Texture::make(std::move(image));
}

// A device buffer over all of `image` that holds the last frame drawn into it, as a window's does.
inline DeviceBuffer keptOn(Image& image)
{
    return { image.pixels.data(), image.width, image.height, std::size_t(image.width) * 4, PixelOrder::rgba, true };
}

inline Pixel pixelAt(const Image& image, int x, int y)
{
    const std::uint8_t* p = image.pixel(x, y);
    return { p[0], p[1], p[2], p[3] };
}

// The pixels of one image row, left to right.
inline std::vector<Pixel> rowOf(const Image& image, int y)
{
    std::vector<Pixel> row;
    for (int x = 0; x < image.width; ++x)
        row.push_back(pixelAt(image, x, y));
    return row;
}

// A scene of width x height units with its origin at the lower-left and a black background.
inline std::shared_ptr<Scene> blackScene(int width, int height)
{
    auto scene = std::make_shared<Scene>(Size { double(width), double(height) });
    scene->backgroundColor = Color::black();
    return scene;
}

inline std::shared_ptr<SpriteNode> plainSprite(Color color, Size size, Point position, Point anchor = { 0, 0 })
{
    auto sprite = std::make_shared<SpriteNode>(color, size);
    sprite->setPosition(position);
    sprite->setAnchorPoint(anchor);
    return sprite;
}

inline Image renderAt(const Scene& scene, int width, int height, int zoom = 1)
{
    Renderer renderer;
    auto image = renderer.render(scene, width, height, zoom);
    EXPECT_TRUE(image.ok()) << (image.ok() ? "" : image.error().message);
    return image.ok() ? std::move(image).value() : Image {};
}

}

namespace dioravel {
inline void PrintTo(const Pixel& p, std::ostream* out)
{
    *out << "(" << int(p.r) << "," << int(p.g) << "," << int(p.b) << "," << int(p.a) << ")";
}
inline void PrintTo(const Point& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const Rect& r, std::ostream* out) { *out << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")"; }
}
