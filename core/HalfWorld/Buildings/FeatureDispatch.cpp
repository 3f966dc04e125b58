#include "core/HalfWorld/Buildings/Features.h"
#include "core/HalfWorld/Buildings/HouseCulture.h"
#include "core/HalfWorld/Buildings/Houses.h"
#include "core/HalfWorld/Judgement/WorldJudgement.h"

namespace dioravel::Features {

namespace {

PropArt house(std::int64_t seed, bool townhouse)
{
    switch (WorldJudgement::current().culture) {
    case Houses::Culture::european:
        return Houses::european(seed, townhouse);
    case Houses::Culture::desert:
        return Houses::desert(seed, townhouse);
    case Houses::Culture::asian:
        return Houses::asian(seed, townhouse);
    case Houses::Culture::city:
        break;
    }
    return Houses::city(seed, false); // a city townhouse is a city cottage
}

}

PropArt art(WorldSpec::Feature::Kind kind, std::int64_t seed)
{
    using Kind = WorldSpec::Feature::Kind;
    switch (kind) {
    case Kind::cottage:
        return house(seed, false);
    case Kind::townhouse:
        return house(seed, true);
    case Kind::tower:
        return Houses::city(seed, true);
    case Kind::stall:
        return Houses::stall(seed);
    case Kind::pagoda:
        return Houses::pagoda(seed);
    case Kind::hall:
        return Houses::hall(seed);
    case Kind::torii:
        return torii();
    case Kind::lantern:
        return lantern();
    case Kind::streetlamp:
        return streetlamp();
    case Kind::crag:
        return crag(seed);
    case Kind::palm:
        return palm(seed);
    case Kind::cactus:
        break;
    }
    return seed % 3 == 0 ? pricklyPear(seed) : cactus(seed);
}

}
