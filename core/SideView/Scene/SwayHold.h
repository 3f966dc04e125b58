#pragma once

namespace dioravel::SwayHold {

// How long from `time` on a whole-pixel offset rounded (halves away from zero) from `value`
// certainly stays the same, when the value is a sine of amplitude `reach` whose angle turns
// `speed` radians a second: until the value could first reach a half, less a margin for the
// rounding of the angle, which grows with the time. Infinite when it never can; 0 when it may
// change at once.
double holdsFor(double value, double reach, double speed, double time);

}
