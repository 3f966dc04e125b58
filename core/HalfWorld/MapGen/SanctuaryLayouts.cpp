/*
 * Lays out two templates, a stepped temple approach and a castle on a hill, as fixed arrangements
 * around a middle column. Both shape terraces first, then roads and water, then slots, and choose
 * the spawn last. Slots are only proposals here, because finish() later drops those whose ground
 * does not suit them.
 */
#include "core/HalfWorld/MapGen/SkeletonBuilder.h"

namespace dioravel::Skeletons {

void Builder::templeStairs()
{
    const int W = map.cols;
    const int H = map.rows;
    int c = W / 2;
    terrace(0, 0, W, 9, 4, { { c - 2, 5 } });
    // A five-wide run from c - 2 has its middle at c + 0.5, the line that the road and the
    // centerpiece follow.
    terrace(c - 11, 16, 22, 4, 2, { { c - 2, 5 } });
    // Paves ground only, so both stairs stay unpaved.
    road({ { c + 0.5, 3 }, { c + 0.5, double(H) } }, 2.3, false);
    ringPaving(1, 7, c - 8, c + 8);
    map.plazaCentre.reset();

    addSlot(PropSlot::Role::centerpiece, c + 0.5, 6.2, "pagoda");
    for (double row : { 15.4, 24.6 }) {
        addSlot(PropSlot::Role::gate, c - 4, row);
        addSlot(PropSlot::Role::gate, c + 5, row);
    }
    addSlot(PropSlot::Role::path, c - 4, 28);
    addSlot(PropSlot::Role::path, c + 5, 30);
    addSlot(PropSlot::Role::path, c - 4, 12.5);
    addSlot(PropSlot::Role::path, c + 5, 12.5);
    addSlot(PropSlot::Role::terrace, c - 9, 18.5);
    addSlot(PropSlot::Role::terrace, c + 10, 18.5);
    addSlot(PropSlot::Role::plaza, 8, 5);
    addSlot(PropSlot::Role::plaza, W - 8, 5);

    int p = N(4);
    pool({ p + 6.0, 25, 4.5, 2.6, 5, 5, 0.15 });
    // Needs the pool in place, because candidates are found by scanning for water tiles.
    waterSlots(2, TilePoint { 7, 25 }, 5);
    start(c, 28);
}

void Builder::castleHill()
{
    const int W = map.cols;
    const int H = map.rows;
    int e = N(7) + W / 2 - 3; // the hill's middle column
    terrace(e - 13, 1, 26, 12, 3, { { e - 1, 3 } });
    road({ { e + 0.5, 3 }, { e + 0.5, 16 }, { e - 6.0, 22 }, { e - 4.0, double(H) } }, 1.1, true);
    road({ { 1, 21 }, { e - 6.0, 22 }, { W - 1.0, 24 } }, 0.9, true);
    pool({ e + 11.0, 21, 5, 2.5, 4, 5, 0.2 });
    ringPaving(3, 8, e - 6, e + 6);

    addSlot(PropSlot::Role::centerpiece, e + 0.5, 8.5, "castle tower");
    addSlot(PropSlot::Role::terrace, e - 8, 6, "castle tower");
    addSlot(PropSlot::Role::terrace, e + 9, 6, "castle tower");
    addSlot(PropSlot::Role::gate, e - 2, 17);
    addSlot(PropSlot::Role::gate, e + 3, 17);
    addSlot(PropSlot::Role::gate, e - 2.5, 4);
    addSlot(PropSlot::Role::gate, e + 3.5, 4);
    constexpr double plots[][2] = { { -17, 18 }, { -11, 26 }, { 8, 27 }, { 16, 27 }, { -18, 27 } };
    for (const auto& plot : plots)
        addSlot(PropSlot::Role::building, e + plot[0], plot[1]);
    addSlot(PropSlot::Role::plaza, e - 9, 20);
    // These three calls scan the finished water and paving, so they must follow the pool and the
    // roads.
    shoreSlots(2);
    waterSlots(1);
    pathSlots(5);
    start(e, 20);
}

}
