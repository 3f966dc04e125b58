#include "core/HalfWorld/Light/Lighting.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace dioravel::Lighting {

namespace {

RGBA colourBytes(Colour colour, std::uint8_t alpha)
{
    auto byte = [](float channel) { return std::uint8_t(std::clamp(channel * 255.0f, 0.0f, 255.0f)); };
    return { byte(colour[0]), byte(colour[1]), byte(colour[2]), alpha };
}

// One pass of the running-sum box blur over `count` samples `step` apart.
void blurLine(float* line, int count, std::ptrdiff_t step, int radius, std::vector<float>& scratch)
{
    scratch.resize(std::size_t(count));
    auto at = [&](int i) { return line[std::ptrdiff_t(std::clamp(i, 0, count - 1)) * step]; };
    float window = float(2 * radius + 1);
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += at(i);
    for (int i = 0; i < count; ++i) {
        scratch[std::size_t(i)] = sum / window;
        sum += at(i + radius + 1) - at(i - radius);
    }
    for (int i = 0; i < count; ++i)
        line[std::ptrdiff_t(i) * step] = scratch[std::size_t(i)];
}

}

Canvas glowTexture(int radius, Colour colour, double squash, double power)
{
    if (radius < 1)
        return Canvas(1, 1);
    int width = 2 * radius + 1;
    int height = int(2 * radius * std::max(squash, 0.0)) + 1;
    double middle = (height - 1) / 2.0;
    Canvas canvas(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double dx = double(x - radius) / radius;
            double dy = (y - middle) / (middle + 0.001);
            double d = std::sqrt(dx * dx + dy * dy);
            if (d >= 1)
                continue;
            double w = std::round(std::pow(1 - d, power) * 10) / 10;
            if (w > 0)
                canvas.px[std::size_t(y) * std::size_t(width) + std::size_t(x)] = colourBytes(colour, std::uint8_t(w * 255));
        }
    }
    return canvas;
}

Canvas sparkleTexture(Colour colour)
{
    Canvas canvas(5, 5);
    auto put = [&](int x, int y, std::uint8_t alpha) { canvas.px[std::size_t(y * 5 + x)] = colourBytes(colour, alpha); };
    put(2, 2, 255);
    for (auto [x, y] : { std::pair { 1, 2 }, { 3, 2 }, { 2, 1 }, { 2, 3 } })
        put(x, y, 150);
    put(0, 2, 60);
    put(4, 2, 60);
    return canvas;
}

std::vector<PropArt::Point> lightPoints(const PropArt& art)
{
    if (!art.glow.empty())
        return art.glow;
    struct Cell {
        int x = 0, y = 0, count = 0;
    };
    std::map<int, Cell> cells;
    const Canvas& canvas = *art.canvas;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            RGBA p = canvas.get(x, y);
            if (p.a > 200 && p.r > 205 && p.g > 150 && p.r - p.b > 70 && p.g - p.b > 30) {
                Cell& cell = cells[(y / 8) * 1000 + x / 8];
                cell.x += x;
                cell.y += y;
                ++cell.count;
            }
        }
    }
    std::vector<PropArt::Point> points;
    for (const auto& [key, cell] : cells)
        if (cell.count >= 2)
            points.push_back({ cell.x / cell.count, cell.y / cell.count });
    return points;
}

void blur(std::vector<float>& plane, int width, int height, int radius)
{
    if (width <= 0 || height <= 0 || radius <= 0 || plane.size() != std::size_t(width) * std::size_t(height))
        return;
    std::vector<float> scratch;
    for (int y = 0; y < height; ++y)
        blurLine(plane.data() + std::size_t(y) * std::size_t(width), width, 1, radius, scratch);
    for (int x = 0; x < width; ++x)
        blurLine(plane.data() + x, height, width, radius, scratch);
}

}
