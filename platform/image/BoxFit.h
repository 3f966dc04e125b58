#pragma once

#include "platform/image/Image.h"

#include <cstdint>
#include <vector>

namespace dioravel {

// A picture fitted into a side x side square with its sides in proportion, each pixel the mean of
// the source pixels it covers. The source arrives a few pixels at a time and in any order (a
// decoder's rows, an interlaced picture's passes), so that it need never be held whole.
class BoxFit {
public:
    struct Sides {
        int width = 0;
        int height = 0;
        friend bool operator==(const Sides&, const Sides&) = default;
    };

    // The size of a width x height picture fitted into side x side: at least a pixel each way.
    static Sides fitted(Sides source, int side);
    // The whole image at once; empty for an empty image or a side below one.
    static Image fit(const Image& image, int side);

    // Gathers a source of one size (both at least 1) into a target of another.
    BoxFit(Sides source, Sides target);

    // Premultiplied RGBA of `count` pixels of source row y, at columns x0, x0 + step, ...
    void add(int y, const std::uint8_t* rgba, int count, int x0 = 0, int step = 1);
    // The mean of what each target pixel covers, rounded to nearest.
    Image result() const;

private:
    // For each source position, the target positions whose area holds it: [first, end).
    struct Cover {
        int first = 0;
        int end = 0;
    };
    struct Axis {
        std::vector<Cover> covers; // by source position
        std::vector<int> widths; // by target position: the source positions it covers
    };
    static Axis axis(int from, int to);

    Sides m_target;
    Axis m_columns;
    Axis m_rows;
    std::vector<std::uint64_t> m_sums; // four a target pixel
};

}
