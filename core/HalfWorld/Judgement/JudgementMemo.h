#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

namespace dioravel {

// A process-wide memo of one judgement: answers are stored per key and never dropped. The lock is
// held only for the lookup and the store, never while judging, so two threads asking for the same
// new key may both judge it; both store the same answer.
template<typename Key, typename Value>
class JudgementMemo {
public:
    template<typename Judge>
    Value get(const Key& key, Judge judge)
    {
        {
            std::lock_guard guard(m_lock);
            if (auto found = m_answers.find(key); found != m_answers.end())
                return found->second;
        }
        Value value = judge();
        m_judged.fetch_add(1, std::memory_order_relaxed);
        std::lock_guard guard(m_lock);
        m_answers.insert_or_assign(key, value);
        return value;
    }

    // How many judgements ran, for those who check that repeats are answered from the memo.
    std::uint64_t judged() const { return m_judged.load(std::memory_order_relaxed); }

private:
    std::mutex m_lock;
    std::map<Key, Value> m_answers;
    std::atomic<std::uint64_t> m_judged { 0 };
};

}
