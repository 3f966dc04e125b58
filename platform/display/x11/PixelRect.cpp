#include "platform/display/x11/PixelRect.h"

#include <algorithm>

namespace dioravel {

std::optional<PixelRect> intersection(const PixelRect& a, const PixelRect& b)
{
    // In 64 bits: X sizes are 16-bit, but a hostile property can hold any 32-bit value.
    long long left = std::max<long long>(a.x, b.x);
    long long top = std::max<long long>(a.y, b.y);
    long long right = std::min<long long>(0ll + a.x + a.width, 0ll + b.x + b.width);
    long long bottom = std::min<long long>(0ll + a.y + a.height, 0ll + b.y + b.height);
    if (right <= left || bottom <= top)
        return std::nullopt;
    return PixelRect { int(left), int(top), int(right - left), int(bottom - top) };
}

}
