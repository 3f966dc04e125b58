#include "core/HalfWorld/Props/Sculpt.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace dioravel {

Sculpt::Sculpt(int width, int height)
    : w(width)
    , h(height)
    , ground(height - 2)
{
    assert(width >= 0 && height >= 0);
    std::size_t count = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
    m_z.assign(count, emptyHeight);
    m_n.assign(count, Vec3 { 0, 0, 1 });
    m_m.assign(count, emptyMaterial);
}

int Sculpt::mat(const PropMat& material)
{
    m_mats.push_back(material);
    return int(m_mats.size()) - 1;
}

int Sculpt::bottom() const
{
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            if (holdsMaterial(x, y))
                return y;
        }
    }
    return h - 1;
}

std::pair<int, int> Sculpt::footSpan(int rows) const
{
    int last = bottom();
    int first = std::max(0, last - rows);
    int left = w;
    int right = 0;
    for (int y = first; y <= last; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!holdsMaterial(x, y))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    if (right >= left)
        return { left, right };
    return { 0, w - 1 };
}

void Sculpt::deposit(int x, int y, double height, Vec3 normal, int material)
{
    assert(material >= std::numeric_limits<std::int16_t>::min() && material <= std::numeric_limits<std::int16_t>::max());
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;
    std::size_t i = index(x, y);
    // A NaN height fails this test too, so it never lands.
    if (!(height > m_z[i]))
        return;
    double lengthSquared = normal.x * normal.x + normal.y * normal.y + normal.z * normal.z;
    if (lengthSquared > 0) {
        double length = std::sqrt(lengthSquared);
        normal = { normal.x / length, normal.y / length, normal.z / length };
    } else {
        normal = { 0, 0, 1 };
    }
    m_z[i] = height;
    m_n[i] = normal;
    m_m[i] = std::int16_t(material);
}

}
