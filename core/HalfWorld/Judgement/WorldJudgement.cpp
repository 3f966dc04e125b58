#include "core/HalfWorld/Judgement/WorldJudgement.h"

#include "core/HalfWorld/Foundation/Theme.h"

namespace dioravel {

namespace {

thread_local const WorldJudgement* switched = nullptr;

}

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

WorldJudgement WorldJudgement::current()
{
    return switched ? *switched : of(Theme::current.spec, 0);
}

JudgementSwitch::JudgementSwitch(const WorldJudgement& judgement)
    : m_kept(switched)
{
    switched = &judgement;
}

JudgementSwitch::~JudgementSwitch()
{
    switched = m_kept;
}

}
