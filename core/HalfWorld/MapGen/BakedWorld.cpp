/*
 * Holds one process-wide source of baked worlds; a spec with another layout, or a lookup before a
 * source is set, gets null.
 */
#include "core/HalfWorld/MapGen/BakedWorld.h"

#include "core/HalfWorld/Foundation/WorldSpec.h"

namespace dioravel {

namespace {

BakedWorld::Source& source()
{
    static BakedWorld::Source registered;
    return registered;
}

}

void BakedWorld::setSource(Source newSource)
{
    source() = std::move(newSource);
}

std::shared_ptr<const BakedWorld> BakedWorld::world(const WorldSpec& spec)
{
    if (spec.layout != WorldSpec::Layout::baked || !source())
        return nullptr;
    return source()(spec);
}

}
