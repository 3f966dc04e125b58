#pragma once

#include <optional>

namespace dioravel {

// The nineteen instrument recipes of the music, by raw value 0 ... 18.
enum class Inst {
    pad,
    strings,
    tremolo,
    pluck,
    bell,
    epiano,
    piano,
    musicBox,
    bassSoft,
    bassSaw,
    brass,
    kick,
    snare,
    clap,
    hat,
    openHat,
    shaker,
    tick,
    tom
};

constexpr int instCount = 19;

constexpr std::optional<Inst> instFromRaw(int raw)
{
    if (raw < 0 || raw >= instCount)
        return std::nullopt;
    return Inst(raw);
}

}
