#pragma once

namespace dioravel::PostFX {

// The vignette's amount for columns [low, low + n) of the row at height v (0 bottom, 1 top) of a
// picture `width` pixels wide and `aspect` times as wide as high, into amounts[0, n): as
// ShaderMath::vignetteAmount gives it for each pixel, worked out where it is used, since a kept
// table of it was read from cold memory by every frame.
void vignetteRow(int width, float aspect, float v, int low, int n, float* amounts);

}
