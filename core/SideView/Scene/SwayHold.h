#pragma once

namespace dioravel::SwayHold {

// How long from `time` on a whole-pixel offset rounded (halves away from zero) from `value`
// certainly stays the same, when the value is reach * sin(angle) and the angle turns `speed`
// radians a second: until the value first reaches a half on its way, less a margin for the
// rounding of the angle and the sine, which grows with the time. Infinite when it never can; 0
// when it may change at once.
double holdsFor(double value, double reach, double angle, double speed, double time);

}
