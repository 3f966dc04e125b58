/*
 * Bundles a spec's palette context with its judgement and generated flag; the overload without a
 * judgement makes one with zero border water, so its liquid is judged as for a dry border.
 */
#include "core/HalfWorld/Judgement/WorldPaintContext.h"

#include "core/HalfWorld/Foundation/WorldSpec.h"

namespace dioravel {

WorldPaintContext WorldPaintContext::of(const WorldSpec& spec, const WorldJudgement& judgement)
{
    return { PaintContext::of(spec), judgement, spec.layout == WorldSpec::Layout::generated };
}

WorldPaintContext WorldPaintContext::of(const WorldSpec& spec)
{
    return of(spec, WorldJudgement::of(spec, 0));
}

bool WorldPaintContext::nightLights() const
{
    const LightKind light = judgement.light;
    return generated && (light == LightKind::night || light == LightKind::dusk || light == LightKind::dawn);
}

}
