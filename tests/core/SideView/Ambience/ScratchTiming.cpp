/*
 * Prints the mean milliseconds that detection and its separate steps take on the placeholder
 * planes. It asserts nothing about the times, so a slow run still passes.
 */
#include "core/SideView/Ambience/Ambience.h"
#include "core/SideView/GroundProfile.h"
#include "core/SideView/PixelBuffer.h"
#include "core/SideView/Placeholders.h"
#include <chrono>
#include <array>
#include <gtest/gtest.h>
namespace dioravel {
// The steady clock never jumps back, and averaging 20 runs evens out single slow ones.
template<typename F> double timeIt(F f) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / 20;
}
TEST(ScratchTiming, Detect)
{
    auto ground = Placeholders::groundPlane();
    GroundProfile profile(ground);
    auto front = Placeholders::foreground(profile.surfaces());
    Ambience found;
    printf("detect %.2f ms\n", timeIt([&]{ found = Ambience::detect(ground, front, ""); }));
    printf("buffer %.2f ms\n", timeIt([&]{ auto b = PixelBuffer::make(ground, 896, 512); }));
    // Made outside the timed calls, so the next figures leave out the conversion.
    auto gb = *PixelBuffer::make(ground, 896, 512);
    auto fb = *PixelBuffer::make(front, 896, 512);
    printf("chimneys %.2f ms\n", timeIt([&]{ Ambience::findChimneys(gb); }));
    std::array planes{gb, fb};
    printf("flowers %.2f ms\n", timeIt([&]{ Ambience::findFlowers(planes, true); }));
    // With no pixel set, this times the bare scan.
    std::vector<std::uint8_t> mask(896*512, 0);
    printf("blobs empty %.2f ms\n", timeIt([&]{ Ambience::blobs(mask, 896, 512); }));
}
}
