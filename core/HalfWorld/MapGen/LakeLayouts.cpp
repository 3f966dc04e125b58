/*
 * Builds two layouts around a central pool: a lagoon below a full-width rim, and an oasis between
 * two corner terraces. Terraces come first, then the pool, then roads and slots. The pool's centre
 * is the anchor for the shore and water slots and for most of the other props.
 */
#include "core/HalfWorld/MapGen/SkeletonBuilder.h"

#include <cmath>
#include <numbers>

namespace dioravel::Skeletons {

void Builder::lagoon()
{
    const int W = map.cols;
    int a = N(13);
    int s = N(3);
    terrace(0, 0, W, 7 + s, 2, { { a + 16, 3 } });
    int b = 7 + s; // the first face row
    int u = N(7);
    auto q = std::int64_t(U() * 999); // truncated
    double cx = (u - 3) + W * 0.5;
    double cy = b + 13;
    pool({ cx, cy, 13, 6.5, q, 5, 0.22 });
    // When this islet is raised, it adds a centerpiece slot besides the one on the rim.
    if (U() < 0.6) {
        raise({ cx + 4, cy + 1, 3, 1.6, 3, 9, 0.1 });
        addSlot(PropSlot::Role::centerpiece, cx + 4, cy + 1.6);
    }
    road({ { a + 17.5, b + 2.0 }, { cx - 14, cy - 5 }, { cx - 16, cy + 5 }, { cx - 4, cy + 9 } }, 0.55, true);

    // The rim's centerpiece stands toward the lagoon, the terrace slots on the other side.
    int k = a + 16 < cx ? 1 : -1;
    // With a = 4 and cx = 24, k is 1: the centerpiece goes to 27.5 and the terrace slots to 16.5
    // and 18.5.
    addSlot(PropSlot::Role::centerpiece, a + 17.5 + 6 * k, b - 3);
    addSlot(PropSlot::Role::terrace, a + 17.5 - 5 * k, b - 2);
    addSlot(PropSlot::Role::terrace, a + 17.5 - 3 * k, b - 2.4);

    shoreSlots(9, TilePoint { cx, cy }, 16);
    // Turns the shore slot with the greatest y into the dock; the earliest wins a tie, and without
    // shore slots there is no dock. The pointer aims into map.slots, so it is used before
    // waterSlots can add to that list.
    PropSlot* lowest = nullptr;
    for (PropSlot& slot : map.slots) {
        if (slot.role == PropSlot::Role::shore && (!lowest || slot.y > lowest->y))
            lowest = &slot;
    }
    if (lowest)
        lowest->role = PropSlot::Role::dock;
    waterSlots(7, TilePoint { cx, cy }, 14);
    start(a + 17, b + 4);
}

void Builder::oasis()
{
    const int W = map.cols;
    const int H = map.rows;
    int w1 = N(5) + 14;
    int h1 = N(3) + 6;
    int s1 = N(5) + 5;
    terrace(0, 0, w1, h1, 2, { { s1, 2 } });
    int a = N(5);
    int h2 = N(3) + 9;
    int s2 = roll(3, a + 7);
    int w2 = a + 12;
    int x2 = W - w2;
    // s2 counts from the terrace's own left edge, hence the added x2.
    terrace(x2, 0, w2, h2, 2, { { x2 + s2, 2 } });

    int v = N(3);
    auto q = std::int64_t(U() * 999); // truncated
    double cx = W * 0.5;
    double cy = (v - 1) + 15;
    pool({ cx, cy, 6.5, 3.6, q, 5, 0.18 });
    int X = int(cx);
    int Y = int(cy);
    ringPaving(Y + 5, Y + 9, X - 5, X + 4);
    road({ { cx, cy + 9 }, { cx, double(H) } }, 1.0, true);
    road({ { cx - 5, cy + 6 }, { 4, cy + 9 }, { 2, H - 2.0 } }, 0.8, true);

    addSlot(PropSlot::Role::centerpiece, cx, cy + 7.8);
    for (int j = 0; j < 8; ++j) {
        // The 0.3 radian turn keeps the palms off the pool's axes: the first stands about 9.1
        // right of and 1.6 below the centre.
        double theta = 0.3 + j * std::numbers::pi / 4;
        addSlot(PropSlot::Role::grove, cx + 9.5 * std::cos(theta), cy + 5.5 * std::sin(theta), "palm");
    }
    addSlot(PropSlot::Role::plaza, cx + 10, cy + 9);
    addSlot(PropSlot::Role::plaza, cx - 11, cy + 4);

    shoreSlots(4, TilePoint { cx, cy }, 9);
    waterSlots(1, TilePoint { cx, cy }, 6);
    pathSlots(3);
    start(X + 2, Y + 11);
}

}
