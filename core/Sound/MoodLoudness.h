#pragma once

#include "core/World/ChatMood.h"

// How much each mood's soundtrack is turned up or down so that all moods play about equally loud.
// The styles' own gains are fixed and their parts differ (a held pad against a storm with drums
// and thunder), so the whole mix of each mood is trimmed after the mixing instead.
namespace dioravel::MoodLoudness {

// The gain that brings the mood's mix to about -23 dBFS RMS at full volume.
double trim(ChatMood mood);

}
