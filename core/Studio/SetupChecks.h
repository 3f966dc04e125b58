#pragma once

#include "platform/runloop/SourceHandle.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dioravel {

class MainQueue;
class WorkerPool;

// What is set up on this machine for the features that need something of it: a display, a
// sound device, a microphone, the local model server, a key. (The Desktop errands need no
// permission here: the Desktop is our own layer.) The probes run
// on a serial queue of their own, every two seconds while a studio page is open, and once after
// a key is saved; results are published only when they changed.
class SetupChecks {
public:
    static constexpr double interval = 2.0;

    struct Check {
        std::string id;
        std::string title;
        bool ok = false;
        std::string detail;

        friend bool operator==(const Check&, const Check&) = default;
    };
    // Each probe looks at one thing; it may block briefly, never on the main thread.
    using Probe = std::function<Check()>;

    // `queue` and `probes` (a serial queue) must outlive the checks.
    SetupChecks(MainQueue& queue, WorkerPool& probes, std::vector<Probe> list);
    ~SetupChecks();
    SetupChecks(const SetupChecks&) = delete;
    SetupChecks& operator=(const SetupChecks&) = delete;

    // Empty until the first check has ended.
    const std::vector<Check>& results() const { return m_results; }
    // A check that has not run yet counts as set up, so nothing warns for that moment.
    bool passes(const std::string& id) const;
    void onChange(std::function<void()> observer) { m_changed = std::move(observer); }

    // Checks at once, then every interval; a second start changes nothing.
    void start();
    void stop();
    bool running() const { return m_timer.active(); }
    // Runs the probes once unless they run already (a request meanwhile is dropped, not queued).
    void check();

    // The probes of this machine; `keyState` tells how the hosted model's key stands.
    static std::vector<Probe> system(Probe keyState);

private:
    MainQueue& m_queue;
    WorkerPool& m_probes;
    std::shared_ptr<const std::vector<Probe>> m_list;
    std::vector<Check> m_results;
    std::function<void()> m_changed;
    SourceHandle m_timer;
    bool m_checking = false;
    std::shared_ptr<SetupChecks*> m_self;
};

}
