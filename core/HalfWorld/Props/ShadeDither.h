#pragma once

// How a sculpted pixel's tone becomes one of the five ramp shades: its whole part, one more when
// the fraction is above 0.62, and one more on the even squares of a checkerboard when the fraction
// is above 0.42, so neighbouring shades blend; clamped to 0...4.
namespace dioravel::ShadeDither {

int level(double tone, int x, int y);

}
