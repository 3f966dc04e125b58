/*
 * Runs the separate judgements in dependency order: culture and look need the light, and look also
 * needs the liquid to know whether it is lava.
 */
#include "core/HalfWorld/Judgement/WorldJudgement.h"

namespace dioravel {

WorldJudgement WorldJudgement::of(const WorldSpec& spec, int borderWater)
{
    WorldJudgement judgement;
    judgement.light = Light::kind(spec);
    judgement.culture = Houses::culture(spec, judgement.light);
    judgement.eastern = Houses::eastern(spec);
    judgement.liquid = Liquids::kind(spec, borderWater);
    judgement.ground = GroundThemes::of(spec);
    judgement.look = Light::look(spec, judgement.light, judgement.liquid == Liquids::Kind::lava);
    return judgement;
}

}
