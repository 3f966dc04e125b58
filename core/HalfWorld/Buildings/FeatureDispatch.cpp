/*
 * Picks the painter for the feature kind a map asks for and returns the sprite it paints. Cottages
 * and townhouses take one more step through house(), which chooses by the building culture in the
 * context's judgement. The other kinds go straight to a painter with the same context, and no
 * state is held between calls.
 */
#include "core/HalfWorld/Buildings/Features.h"
#include "core/HalfWorld/Buildings/HouseCulture.h"
#include "core/HalfWorld/Buildings/Houses.h"
#include "core/HalfWorld/Judgement/WorldJudgement.h"

namespace dioravel::Features {

namespace {

PropArt house(std::int64_t seed, bool townhouse, const WorldPaintContext& paint)
{
    switch (paint.judgement.culture) {
    case Houses::Culture::european:
        return Houses::european(seed, townhouse, paint);
    case Houses::Culture::desert:
        return Houses::desert(seed, townhouse, paint);
    case Houses::Culture::asian:
        return Houses::asian(seed, townhouse, paint);
    // Breaking out leaves the last line to answer both for the city culture and for a value
    // outside the list.
    case Houses::Culture::city:
        break;
    }
    return Houses::city(seed, false, paint); // a city townhouse is a city cottage
}

}

PropArt art(WorldSpec::Feature::Kind kind, std::int64_t seed, const WorldPaintContext& paint)
{
    using Kind = WorldSpec::Feature::Kind;
    switch (kind) {
    case Kind::cottage:
        return house(seed, false, paint);
    case Kind::townhouse:
        return house(seed, true, paint);
    case Kind::tower:
        return Houses::city(seed, true, paint);
    case Kind::stall:
        return Houses::stall(seed, paint);
    case Kind::pagoda:
        return Houses::pagoda(seed, paint);
    case Kind::hall:
        return Houses::hall(seed, paint);
    case Kind::torii:
        return torii(paint);
    case Kind::lantern:
        return lantern(paint);
    case Kind::streetlamp:
        return streetlamp(paint);
    case Kind::crag:
        return crag(seed, paint);
    case Kind::palm:
        return palm(seed, paint);
    case Kind::cactus:
        break;
    }
    // Seeds 0, 3 and 6 give the pad cactus; seed 7 leaves a remainder of 1 and gives the column
    // one.
    return seed % 3 == 0 ? pricklyPear(seed, paint) : cactus(seed, paint);
}

}
