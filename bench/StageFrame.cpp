// One wallpaper frame: an 896 x 512 art scene with a backdrop and 400 sprites (8 to 64 pixels,
// some translucent, some tinted, some additive), a sway effect on 20 of them and a colour-grade
// post effect, stepped, composited and scaled up 4 times into a 2880 x 1800 device buffer.
#include "platform/stage/CameraNode.h"
#include "platform/stage/Renderer.h"
#include "platform/stage/Scene.h"
#include "platform/stage/SpriteNode.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>

using namespace dioravel;

namespace {

constexpr int deviceWidth = 2880;
constexpr int deviceHeight = 1800;
constexpr int zoom = 4;
constexpr int spriteCount = 400;
constexpr int swayingCount = 20;

// A blob of foliage-like colour on a clear ground, or an opaque block.
TexturePtr makeTexture(int width, int height, bool opaque, std::mt19937& random)
{
    Image image = Image::blank(width, height);
    std::uniform_int_distribution<int> shade(40, 220);
    int r = shade(random), g = shade(random), b = shade(random);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double dx = (x + 0.5) / width - 0.5, dy = (y + 0.5) / height - 0.5;
            bool inside = opaque || dx * dx + dy * dy < 0.25;
            std::uint8_t* p = image.pixel(x, y);
            int light = (x + y) % 3 * 12;
            p[0] = inside ? std::uint8_t(std::min(255, r + light)) : 0;
            p[1] = inside ? std::uint8_t(std::min(255, g + light)) : 0;
            p[2] = inside ? std::uint8_t(b) : 0;
            p[3] = inside ? 255 : 0;
        }
    }
    return Texture::make(std::move(image));
}

// Bends the part of the sprite above a base line sideways by whole texels.
std::shared_ptr<Effect> swayEffect()
{
    auto effect = std::make_shared<Effect>();
    effect->attributes = { "a_base", "a_phase", "a_amp", "a_width" };
    effect->function = [](const EffectContext& context, std::span<const TexCoord> coords, std::span<Pixel> out) {
        float base = context.attributes[0], phase = context.attributes[1], amp = context.attributes[2], width = context.attributes[3];
        auto t = float(context.time);
        float wave = (std::sin(t * 1.05f + phase) * 0.75f + std::sin(t * 2.3f + phase * 1.7f) * 0.25f) * amp;
        for (std::size_t i = 0; i < coords.size(); ++i) {
            float k = std::max(0.0f, coords[i].v - base) / std::max(0.01f, 1 - base);
            float u = coords[i].u - std::floor(wave * k * k + 0.5f) / width;
            out[i] = u >= 0 && u <= 1 ? context.texture.sample(u, coords[i].v) : Pixel {};
        }
    };
    return effect;
}

// Exposure and contrast through one table, and a vignette by rows and columns.
std::shared_ptr<PostEffect> gradeEffect()
{
    auto post = std::make_shared<PostEffect>();
    post->function = [](const PostEffectContext&, const Image& source, Image& target) {
        static const auto table = [] {
            std::array<std::uint8_t, 256> values {};
            for (int i = 0; i < 256; ++i)
                values[std::size_t(i)] = std::uint8_t(std::clamp(std::round(((i / 255.0 * 1.05) - 0.5) * 1.12 * 255 + 127.5), 0.0, 255.0));
            return values;
        }();
        std::vector<std::uint16_t> columns(std::size_t(source.width));
        for (int x = 0; x < source.width; ++x) {
            double d = (x + 0.5) / source.width - 0.5;
            columns[std::size_t(x)] = std::uint16_t(256 - 120 * d * d);
        }
        std::array<std::uint16_t, 256> rowTable {};
        for (int y = 0; y < source.height; ++y) {
            double d = (y + 0.5) / source.height - 0.5;
            auto rowFactor = unsigned(256 - 120 * d * d);
            for (std::size_t i = 0; i < rowTable.size(); ++i)
                rowTable[i] = std::uint16_t((table[i] * rowFactor) >> 8);
            const std::uint8_t* in = source.pixel(0, y);
            std::uint8_t* out = target.pixel(0, y);
            for (int x = 0; x < source.width; ++x, in += 4, out += 4) {
                unsigned column = columns[std::size_t(x)];
                for (int c = 0; c < 3; ++c)
                    out[c] = std::uint8_t(std::min(unsigned(in[3]), (rowTable[in[c]] * column) >> 8));
                out[3] = in[3];
            }
        }
    };
    return post;
}

std::shared_ptr<Scene> makeScene()
{
    std::mt19937 random(20240611);
    auto scene = std::make_shared<Scene>(Size { deviceWidth / zoom, deviceHeight / zoom });
    auto camera = std::make_shared<CameraNode>();
    camera->position = { 448, 225 };
    scene->addChild(camera);
    scene->camera = camera;
    scene->postEffect = gradeEffect();

    auto backdrop = std::make_shared<SpriteNode>(makeTexture(896, 512, true, random));
    backdrop->anchorPoint = { 0, 0 };
    backdrop->zPosition = -1;
    scene->addChild(backdrop);

    auto sway = swayEffect();
    std::uniform_int_distribution<int> side(8, 64);
    std::uniform_real_distribution<double> x(0, 896), y(0, 512), unit(0, 1);
    for (int i = 0; i < spriteCount; ++i) {
        int width = side(random), height = side(random);
        auto sprite = std::make_shared<SpriteNode>(makeTexture(width, height, i % 5 == 0, random));
        sprite->position = { std::round(x(random)), std::round(y(random)) };
        sprite->anchorPoint = { 0.5, 0 };
        sprite->zPosition = 512 - sprite->position.y;
        if (i % 7 == 0)
            sprite->alpha = 0.6;
        if (i % 6 == 0) {
            sprite->color = { unit(random), unit(random), unit(random), 1 };
            sprite->colorBlendFactor = 0.4;
        }
        if (i % 23 == 0)
            sprite->blendMode = BlendMode::add;
        if (i < swayingCount) {
            sprite->effect = sway;
            sprite->setValue(0.45f, "a_base");
            sprite->setValue(1.37f * float(i), "a_phase");
            sprite->setValue(2.2f, "a_amp");
            sprite->setValue(float(width), "a_width");
        }
        scene->addChild(sprite);
    }
    return scene;
}

void frame(benchmark::State& state, bool withTree, bool keptBuffer)
{
    auto scene = withTree ? makeScene() : std::make_shared<Scene>(Size { deviceWidth / zoom, deviceHeight / zoom });
    std::vector<std::uint8_t> device(std::size_t(deviceWidth) * deviceHeight * 4);
    DeviceBuffer target { device.data(), deviceWidth, deviceHeight, std::size_t(deviceWidth) * 4, PixelOrder::bgra, keptBuffer };
    Renderer renderer;
    double time = 0;
    for (auto _ : state) {
        time += 1.0 / 30;
        scene->step(time);
        if (!renderer.render(*scene, target, zoom))
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(device.data());
    }
}

void wallpaperFrame(benchmark::State& state) { frame(state, true, false); }
// The same into a buffer that keeps the last frame, as a window's shared image does: only the
// rows the swaying sprites change are scaled up again.
void wallpaperFrameKeptBuffer(benchmark::State& state) { frame(state, true, true); }
// The floor under every frame: background fill and the scale-up alone.
void emptyFrame(benchmark::State& state) { frame(state, false, false); }

}

BENCHMARK(wallpaperFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(wallpaperFrameKeptBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(emptyFrame)->Unit(benchmark::kMillisecond);
