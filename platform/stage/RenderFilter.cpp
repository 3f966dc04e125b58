/*
 * Makes predicates that own their bounds or name, so filters outlive the call.
 */
#include "platform/stage/RenderFilter.h"

namespace dioravel {

RenderFilter RenderFilter::zBand(double lo, double hi)
{
    return { [lo, hi](const Node&, const FilterPlace& place) { return lo <= place.globalZ && place.globalZ <= hi; } };
}

RenderFilter RenderFilter::layer(std::string name)
{
    // An absent layer equals no name, not even an empty one.
    return { [name = std::move(name)](const Node&, const FilterPlace& place) { return place.layer == name; } };
}

}
