#pragma once

#include "core/World/ChatMood.h"

namespace dioravel {

// Told each chat mood the voice judged and accepted, once the mood file holds it. Main thread only.
class MoodListener {
public:
    virtual ~MoodListener() = default;
    virtual void moodJudged(ChatMood mood, double score) = 0;
};

}
