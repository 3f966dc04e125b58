#pragma once

#include "platform/base/Log.h"

#include <optional>

namespace dioravel {

// The mood of the user's chat that the sky and the weather follow.
enum class ChatMood { happy, excited, love, calm, neutral, sad, anxious, angry };

// Where a scene without a weather layer hears the current chat mood: a mood when there is news
// since the last poll, none otherwise.
class ChatMoodFeed {
public:
    virtual ~ChatMoodFeed() = default;
    virtual std::optional<ChatMood> poll() = 0;
};

// The mood file is not read yet: this feed never has news, and says so once in the debug log.
class UnbuiltChatMoodFeed final : public ChatMoodFeed {
public:
    explicit UnbuiltChatMoodFeed(Log::Sink debugLog = {}) : m_debugLog(std::move(debugLog)) { }

    std::optional<ChatMood> poll() override
    {
        if (m_debugLog && !m_said) {
            m_debugLog("sky: not there yet: the mood file; the sky keeps clear weather");
            m_said = true;
        }
        return std::nullopt;
    }

private:
    Log::Sink m_debugLog;
    bool m_said = false;
};

}
