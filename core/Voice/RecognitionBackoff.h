#pragma once

#include <algorithm>
#include <set>
#include <string>

namespace dioravel {

// How long the listener waits before recognising again after a failure: a recogniser that fails
// before hearing a word would otherwise be restarted at once, for ever. The wait starts at 1 s and
// doubles up to 30 s; words heard end the streak. Each kind of failure is reported once.
class RecognitionBackoff {
public:
    static constexpr double firstDelay = 1;
    static constexpr double longestDelay = 30;

    // The wait before the next utterance after a failure.
    double afterFailure(bool heardWords)
    {
        if (heardWords) {
            heard();
            return 0;
        }
        double delay = m_next;
        m_next = std::min(m_next * 2, longestDelay);
        return delay;
    }
    void heard() { m_next = firstDelay; }

    // True the first time a failure text is seen.
    bool isNew(const std::string& failure) { return m_reported.insert(failure).second; }

private:
    double m_next = firstDelay;
    std::set<std::string> m_reported;
};

}
