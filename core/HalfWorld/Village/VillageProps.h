#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The village's own hand-made props. Each drawer paints a fresh canvas in fixed colours and
// geometry (a few take a seed, a size or a text) and reads no world, palette or snow state, so the
// same arguments always give the same pixels. Every drawer may run on any thread.
namespace dioravel::VillageProps {

// Built structures.
PropArt arch();
// A broken column whose shaft is about height pixels; heights below 11 are drawn as 11.
PropArt column(int height, std::int64_t seed);
PropArt block(std::int64_t seed);
PropArt stall();
PropArt well();
PropArt lanternPost();
// A signpost lettered with the first line of text (E, A, S and T have glyphs; any other character
// leaves its place blank); the other lines are not shown.
PropArt signpost(const std::vector<std::string>& text);
// A fence length pixels long; a negative length is drawn as 0.
PropArt fence(int length);
PropArt fencePost();
PropArt laundry();

// Small items, plants and water.
PropArt barrel();
PropArt crate();
PropArt woodpile();
PropArt cartWheel();
PropArt rock(bool big);
// Without a flower colour the bush has no flowers.
PropArt bush(std::int64_t seed, std::optional<RGBA> flowers);
PropArt sunflower(std::int64_t seed);
// Four frames of width x (height + 10) of falling water with foam along its foot, in playing
// order; each moves the water 8 pixels further down. Widths below 4 show only foam; a negative
// height counts as 0.
std::vector<Canvas> waterfallFrames(int width, int height);

}
