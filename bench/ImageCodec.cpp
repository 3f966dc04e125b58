/*
 * Measures PNG encoding and decoding, JPEG encoding and alpha premultiplication on a synthetic
 * picture. The picture is made before the timed loop, so its cost stays out of the results. The
 * PNG pair runs at two sizes and reports pixels per second, while the other two use one fixed
 * size.
 */
#include "platform/image/Alpha.h"
#include "platform/image/Image.h"

#include <benchmark/benchmark.h>

using namespace dioravel;

namespace {

// A wallpaper-like picture: flat pixel-art areas, a gradient sky and some translucency.
Image wallpaper(int width, int height)
{
    Image image = Image::blank(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = image.pixel(x, y);
            bool ground = y > height * 2 / 3;
            // Numbers 8 x 8 blocks 0 to 4 in a repeating pattern. At x = 8, y = 344 it is (7 +
            // 559) % 5 = 1, which gives ground with red 70 and green 126.
            int block = ((x / 8) * 7 + (y / 8) * 13) % 5;
            // Sky rows end at two thirds of the height, so red climbs from 90 to about 156 and all
            // channels stay within a byte.
            pixel[0] = std::uint8_t(ground ? 60 + block * 10 : 90 + y * 100 / height);
            pixel[1] = std::uint8_t(ground ? 120 + block * 6 : 140 + y * 60 / height);
            pixel[2] = std::uint8_t(ground ? 50 : 220);
            pixel[3] = 255;
        }
    }
    return image;
}

void encodePng(benchmark::State& state)
{
    Image image = wallpaper(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageIO::encodePng(image));
    // The 64-bit iteration count comes first, so the product is 64-bit throughout; at 5,184,000
    // pixels an iteration, an int would overflow after 414 iterations.
    state.SetItemsProcessed(state.iterations() * image.width * image.height);
}
BENCHMARK(encodePng)->Args({ 896, 512 })->Args({ 2880, 1800 })->Unit(benchmark::kMillisecond);

void decodePng(benchmark::State& state)
{
    Image image = wallpaper(int(state.range(0)), int(state.range(1)));
    // Encoded once up front, so only decoding is timed. The dereference relies on the encoder
    // having returned a result.
    std::vector<std::uint8_t> file = *ImageIO::encodePng(image);
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageIO::decode(file));
    state.SetItemsProcessed(state.iterations() * image.width * image.height);
}
BENCHMARK(decodePng)->Args({ 896, 512 })->Args({ 2880, 1800 })->Unit(benchmark::kMillisecond);

void encodeJpeg(benchmark::State& state)
{
    Image image = wallpaper(2880, 1800);
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageIO::encodeJpeg(image, 90));
}
BENCHMARK(encodeJpeg)->Unit(benchmark::kMillisecond);

void premultiply(benchmark::State& state)
{
    Image image = wallpaper(2880, 1800);
    // Byte 3 is the first alpha and a step of 8 bytes skips a pixel, so every second pixel becomes
    // half transparent and the rest stay opaque.
    for (std::size_t i = 3; i < image.pixels.size(); i += 8)
        image.pixels[i] = 128;
    for (auto _ : state) {
        // Premultiplying works in place, so each iteration needs a fresh copy; reusing one buffer
        // would darken the translucent pixels again and again. The copy is part of the measured
        // time.
        std::vector<std::uint8_t> pixels = image.pixels;
        Alpha::premultiplyPixels(pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(premultiply)->Unit(benchmark::kMillisecond);

}
