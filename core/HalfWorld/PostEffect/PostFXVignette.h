#pragma once

namespace dioravel::PostFX {

// The columns [low, high) of a row where the vignette's amount is nought: none when low is not
// under high.
struct VignetteClear {
    int low = 0;
    int high = 0;
};

// Where the vignette leaves the row at height v (0 bottom, 1 top) of a picture `width` pixels
// wide and `aspect` times as wide as high untouched: around the middle, as the amount falls with
// the distance from it, column by column as much as in reals.
VignetteClear vignetteClear(int width, float aspect, float v);

// The vignette's amount for columns [low, low + n) of that row, into amounts[0, n): as
// ShaderMath::vignetteAmount gives it for each pixel, worked out where it is used, since a kept
// table of it was read from cold memory by every frame; nought without working in `clear`.
void vignetteRow(int width, float aspect, float v, int low, int n, float* amounts, VignetteClear clear);

}
