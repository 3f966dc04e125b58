#include "core/HalfWorld/Judgement/WorldPaintContext.h"

#include "core/HalfWorld/Foundation/DrawingGlobals.h"
#include "core/HalfWorld/Foundation/Theme.h"

namespace dioravel {

WorldPaintContext WorldPaintContext::of(const WorldSpec& spec, const WorldJudgement& judgement)
{
    return { PaintContext::of(spec), judgement, spec.layout == WorldSpec::Layout::generated };
}

WorldPaintContext WorldPaintContext::of(const WorldSpec& spec)
{
    return of(spec, WorldJudgement::of(spec, 0));
}

WorldPaintContext WorldPaintContext::ofThisThread()
{
    return { Pal::context(), WorldJudgement::current(), Theme::current.spec.layout == WorldSpec::Layout::generated };
}

bool WorldPaintContext::nightLights() const
{
    const LightKind light = judgement.light;
    return generated && (light == LightKind::night || light == LightKind::dusk || light == LightKind::dawn);
}

}
