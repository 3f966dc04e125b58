#include "core/HalfWorld/Props/Sculpt.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace dioravel {

namespace {

// Models come and go by the dozen while a world is dressed. Handing each new model the buffers
// of the last one spares the page faults of fresh allocations of a few hundred kilobytes, which
// cost several times the modelling itself.
struct SpareBuffers {
    std::vector<double> z;
    std::vector<Vec3> n;
    std::vector<std::int16_t> m;
};
thread_local SpareBuffers spare;

template<typename T>
void keepLarger(std::vector<T>& kept, std::vector<T>& released)
{
    if (released.capacity() > kept.capacity())
        kept = std::move(released);
}

}

Sculpt::Sculpt(int width, int height)
    : w(width)
    , h(height)
    , ground(height - 2)
    , m_z(std::move(spare.z))
    , m_n(std::move(spare.n))
    , m_m(std::move(spare.m))
{
    assert(width >= 0 && height >= 0);
    std::size_t count = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
    m_z.assign(count, emptyHeight);
    m_n.assign(count, Vec3 { 0, 0, 1 });
    m_m.assign(count, emptyMaterial);
}

Sculpt::~Sculpt()
{
    keepLarger(spare.z, m_z);
    keepLarger(spare.n, m_n);
    keepLarger(spare.m, m_m);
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
