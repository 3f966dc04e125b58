#pragma once

// Header only: for the tests of modules that link the baked-world layers.
#include "core/HalfWorld/Baked/RawDeflate.h"
#include "platform/image/Image.h"
#include "platform/stage/Geometry.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dioravel::test {

// A small campus folder of a test's own: a lawn-green picture with depth 0 and walkable ground
// everywhere, painted over rectangle by rectangle, then written as the campus formats want it.
struct SmallCampus {
    static constexpr std::uint8_t lawn[3] = { 90, 130, 60 };
    static constexpr std::uint8_t paving[3] = { 170, 168, 162 };

    int width;
    int height;
    Image picture;
    std::vector<std::uint16_t> depth;
    std::vector<std::uint8_t> walk;
    std::vector<Point> crowns;
    std::string buildings = R"({"image": [0, 0], "buildings": []})";

    SmallCampus(int w, int h)
        : width(w)
        , height(h)
        , picture(Image::blank(w, h))
        , depth(std::size_t(w) * std::size_t(h), 0)
        , walk(std::size_t(w) * std::size_t(h), 1)
    {
        fill(0, 0, w, h, lawn, 0, 1);
    }

    // Pixels x0 <= x < x1, y0 <= y < y1.
    void fill(int x0, int y0, int x1, int y1, const std::uint8_t (&rgb)[3], std::uint16_t z, std::uint8_t walkable)
    {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                std::uint8_t* p = picture.pixel(x, y);
                p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2], p[3] = 255;
                depth[std::size_t(y) * width + x] = z;
                walk[std::size_t(y) * width + x] = walkable;
            }
        }
    }
    // A walkable grey path over whole 4 x 4 cells.
    void pathCells(int c0, int r0, int c1, int r1) { fill(4 * c0, 4 * r0, 4 * c1, 4 * r1, paving, 0, 1); }

    void write(const std::filesystem::path& folder) const
    {
        std::filesystem::create_directories(folder);
        std::string manifest = "{\"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height)
            + ", \"margin\": 0, \"tile\": 4, \"spawn\": [1, 1], \"focus\": [1, 1], \"layers\": [], \"crowns\": [";
        for (std::size_t i = 0; i < crowns.size(); ++i)
            manifest += (i ? ", [" : "[") + std::to_string(crowns[i].x) + ", " + std::to_string(crowns[i].y) + "]";
        testing::writeFile(folder / "manifest.json", manifest + "]}");
        testing::writeFile(folder / "buildings.json", buildings);
        ASSERT_TRUE(ImageIO::writePng(folder / "world.png", picture));
        std::vector<std::uint8_t> depthBytes;
        for (std::uint16_t d : depth)
            depthBytes.push_back(std::uint8_t(d & 0xFF)), depthBytes.push_back(std::uint8_t(d >> 8));
        writeLayer(folder / "depth.bin", depthBytes);
        writeLayer(folder / "walk.bin", walk);
    }

private:
    static void writeLayer(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes)
    {
        auto packed = rawDeflate(bytes);
        ASSERT_TRUE(packed);
        testing::writeFile(file, std::string(packed->begin(), packed->end()));
    }
};

}
