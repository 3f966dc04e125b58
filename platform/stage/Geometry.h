#pragma once

#include <algorithm>
#include <cmath>

namespace dioravel {

// A whole number of pixels from a value that may be anything: clamped into [low, high] first
// (not a number gives low), then truncated.
inline int clampToInt(double value, int low, int high)
{
    if (!(value > low))
        return low;
    if (value >= high)
        return high;
    return int(value);
}

// The first pixel whose centre lies at or after the edge e (in pixels), held far beyond any
// buffer but small enough to count in.
inline int firstCovered(double e)
{
    // ceil(e - 0.5) clamped, without ceil, which takes a dozen instructions without SSE4.1:
    // between the bounds truncation gives it, and one more where it cut a positive fraction.
    constexpr int farPixel = 1 << 30;
    double x = e - 0.5;
    if (!(x > -farPixel))
        return -farPixel;
    if (x > farPixel - 1)
        return farPixel;
    int whole = int(x);
    return whole + int(x > whole);
}

// Scene units, y up.
struct Point {
    double x = 0;
    double y = 0;

    friend Point operator+(Point a, Point b) { return { a.x + b.x, a.y + b.y }; }
    friend Point operator-(Point a, Point b) { return { a.x - b.x, a.y - b.y }; }
    friend bool operator==(Point, Point) = default;
};

inline double distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

struct Size {
    double width = 0;
    double height = 0;

    friend bool operator==(Size, Size) = default;
};

// Origin at the lower-left corner.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    bool isEmpty() const { return !(width > 0) || !(height > 0); }

    // The smallest rectangle holding both; an empty rectangle adds nothing.
    Rect united(const Rect& other) const
    {
        if (other.isEmpty())
            return *this;
        if (isEmpty())
            return other;
        double left = std::min(minX(), other.minX());
        double bottom = std::min(minY(), other.minY());
        return { left, bottom, std::max(maxX(), other.maxX()) - left, std::max(maxY(), other.maxY()) - bottom };
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

}
