// One wallpaper frame: an 896 x 512 art scene with a backdrop and 400 sprites (8 to 64 pixels,
// some translucent, some tinted, some additive), a sway effect on 20 of them and a colour-grade
// post effect, stepped, composited and scaled up 4 times into a 2880 x 1800 device buffer that
// keeps the last frame, as a window's shared image does: only what the swaying sprites change is
// drawn again. Beside it the same drawn whole, and a plain copy of the device buffer as the unit.
#include "platform/stage/CameraNode.h"
#include "platform/stage/Renderer.h"
#include "platform/stage/Scene.h"
#include "platform/stage/SpriteNode.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <span>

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
    struct Bend {
        float base, phase, amp, width;

        explicit Bend(std::span<const float> attributes)
            : base(attributes[0])
            , phase(attributes[1])
            , amp(attributes[2])
            , width(attributes[3])
        {
        }
        float wave(double time) const
        {
            auto t = float(time);
            return (std::sin(t * 1.05f + phase) * 0.75f + std::sin(t * 2.3f + phase * 1.7f) * 0.25f) * amp;
        }
        // Whole texels the row at v moves left.
        float shift(float wave, float v) const
        {
            float k = std::max(0.0f, v - base) / std::max(0.01f, 1 - base);
            return std::floor(wave * k * k + 0.5f);
        }
    };
    auto effect = std::make_shared<Effect>();
    effect->attributes = { "a_base", "a_phase", "a_amp", "a_width" };
    effect->function = [](const EffectContext& context, std::span<const TexCoord> coords, std::span<Pixel> out) {
        Bend bend(context.attributes);
        float wave = bend.wave(context.time);
        for (std::size_t i = 0; i < coords.size(); ++i) {
            float u = coords[i].u - bend.shift(wave, coords[i].v) / bend.width;
            out[i] = u >= 0 && u <= 1 ? context.texture.sample(u, coords[i].v) : Pixel {};
        }
    };
    // The whole sprite when the shift of any of its texel rows changed.
    effect->changes = [](const EffectContext& context, double since, std::vector<Rect>& changed) {
        Bend bend(context.attributes);
        float now = bend.wave(context.time);
        float before = bend.wave(since);
        int rows = context.texture.height();
        for (int row = 0; row < rows; ++row) {
            float v = (float(row) + 0.5f) / float(rows);
            if (bend.shift(now, v) != bend.shift(before, v)) {
                changed.push_back({ 0, 0, 1, 1 });
                return;
            }
        }
    };
    return effect;
}

// Exposure and contrast through one table, and a vignette by rows and columns.
std::shared_ptr<PostEffect> gradeEffect()
{
    auto post = std::make_shared<PostEffect>();
    // Each pixel from its own colour and place in the art buffer alone.
    post->dependsOnTimeOrCamera = false;
    post->function = [](const PostEffectContext& context, const Image& source, Image& target) {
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
        for (const PixelBox& region : context.regions) {
            for (int y = region.top; y < region.bottom; ++y) {
                double d = (y + 0.5) / source.height - 0.5;
                auto rowFactor = unsigned(256 - 120 * d * d);
                for (std::size_t i = 0; i < rowTable.size(); ++i)
                    rowTable[i] = std::uint16_t((table[i] * rowFactor) >> 8);
                const std::uint8_t* in = source.pixel(region.left, y);
                std::uint8_t* out = target.pixel(region.left, y);
                for (int x = region.left; x < region.right; ++x, in += 4, out += 4) {
                    unsigned column = columns[std::size_t(x)];
                    for (int c = 0; c < 3; ++c)
                        out[c] = std::uint8_t(std::min(unsigned(in[3]), (rowTable[in[c]] * column) >> 8));
                    out[3] = in[3];
                }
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
    camera->setPosition({ 448, 225 });
    scene->addChild(camera);
    scene->camera = camera;
    scene->postEffect = gradeEffect();

    auto backdrop = std::make_shared<SpriteNode>(makeTexture(896, 512, true, random));
    backdrop->setAnchorPoint({ 0, 0 });
    backdrop->setZPosition(-1);
    scene->addChild(backdrop);

    auto sway = swayEffect();
    std::uniform_int_distribution<int> side(8, 64);
    std::uniform_real_distribution<double> x(0, 896), y(0, 512), unit(0, 1);
    for (int i = 0; i < spriteCount; ++i) {
        int width = side(random), height = side(random);
        auto sprite = std::make_shared<SpriteNode>(makeTexture(width, height, i % 5 == 0, random));
        sprite->setPosition({ std::round(x(random)), std::round(y(random)) });
        sprite->setAnchorPoint({ 0.5, 0 });
        sprite->setZPosition(512 - sprite->position().y);
        if (i % 7 == 0)
            sprite->setAlpha(0.6);
        if (i % 6 == 0) {
            sprite->setColor({ unit(random), unit(random), unit(random), 1 });
            sprite->setColorBlendFactor(0.4);
        }
        if (i % 23 == 0)
            sprite->setBlendMode(BlendMode::add);
        if (i < swayingCount) {
            sprite->setEffect(sway);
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
    double written = 0;
    for (auto _ : state) {
        time += 1.0 / 30;
        scene->step(time);
        if (!renderer.render(*scene, target, zoom))
            state.SkipWithError("render failed");
        for (const PixelBox& box : renderer.lastDamage())
            written += double(box.area());
        benchmark::DoNotOptimize(device.data());
    }
    // The share of the device pixels a frame writes.
    state.counters["written"] = benchmark::Counter(written / (double(deviceWidth) * deviceHeight), benchmark::Counter::kAvgIterations);
}

// Into a buffer that keeps the last frame, as a window's shared image does.
void wallpaperFrame(benchmark::State& state) { frame(state, true, true); }
// Everything drawn again, as into a buffer that does not keep the last frame.
void wallpaperFrameFull(benchmark::State& state) { frame(state, true, false); }
// The floor under every full frame: background fill and the scale-up alone.
void emptyFrameFull(benchmark::State& state) { frame(state, false, false); }

// The unit: one plain copy of the device buffer.
void copyDeviceBuffer(benchmark::State& state)
{
    std::vector<std::uint8_t> device(std::size_t(deviceWidth) * deviceHeight * 4, 1);
    std::vector<std::uint8_t> copy(device.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), device.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}

}

BENCHMARK(copyDeviceBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(wallpaperFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(wallpaperFrameFull)->Unit(benchmark::kMillisecond);
BENCHMARK(emptyFrameFull)->Unit(benchmark::kMillisecond);
