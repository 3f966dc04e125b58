/*
 * Implements the sync, desktop, studio and voice controls as recorders that append a short text
 * for each call to a list owned by the test. Handing the same list to several of them gives one
 * order across all the parts. They hold the list by reference, so it must outlive them. Some also
 * keep what they were handed, or answer as the test has set them to.
 */
#pragma once

#include "core/App/Run/AppDelegate.h"
#include "core/App/Run/DelegateServices.h"
#include "core/App/Settings/WallpaperWorld.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dioravel::testing {

// Stand-ins for the parts the delegate drives, each writing its calls into one list, so that a
// test sees what was called and in which order.
using Calls = std::vector<std::string>;

class RecordedSync final : public WallpaperSyncControl {
public:
    explicit RecordedSync(Calls& calls)
        : m_calls(calls)
    {
    }
    void start(bool enabled, std::weak_ptr<const ShownWindows> shown) override
    {
        m_calls.push_back(enabled ? "sync on" : "sync off");
        // Held weakly, so the test can see whether the windows are still alive without keeping
        // them so.
        windows = std::move(shown);
    }
    void writeAll(std::string_view reason) override { m_calls.push_back("write " + std::string(reason)); }
    void stop() override { m_calls.push_back("stop"); }

    std::weak_ptr<const ShownWindows> windows;

private:
    Calls& m_calls;
};

class RecordedDesktop final : public DesktopControl {
public:
    explicit RecordedDesktop(Calls& calls)
        : m_calls(calls)
    {
    }
    // The count is taken at the moment of the call, so "icons 2" also shows that two windows were
    // already there.
    void show(AppDelegate& app) override { m_calls.push_back("icons " + std::to_string(app.windows().size())); }
    void setUpErrands(AppDelegate&) override { m_calls.push_back("errands"); }
    void rewireErrands(AppDelegate& app) override { m_calls.push_back("rewire " + std::to_string(app.windows().size())); }
    Result<void> goFishing(AppDelegate&) override
    {
        // Recorded before the refusal is looked at, so a refused attempt is in the list too.
        m_calls.push_back("fish");
        if (refusal)
            return Error { *refusal };
        return {};
    }

    // Set: fishing is refused with it.
    std::optional<std::string> refusal;

private:
    Calls& m_calls;
};

class RecordedStudio final : public StudioControl {
public:
    explicit RecordedStudio(Calls& calls)
        : m_calls(calls)
    {
    }
    void makeHost(AppDelegate&, bool show) override { m_calls.push_back(show ? "studio shown" : "studio"); }
    void showWorld(const WallpaperWorld& world) override { m_calls.push_back("show " + world.id()); }

private:
    Calls& m_calls;
};

class RecordedVoice final : public VoiceControl {
public:
    explicit RecordedVoice(Calls& calls)
        : m_calls(calls)
    {
    }
    void connect(AppDelegate&) override { m_calls.push_back("voice connected"); }
    void analyze(const std::string& text, std::function<void()> whenJudged) override
    {
        m_calls.push_back("voice " + text);
        // Kept and not run, so the test decides when the judgement arrives. A further sentence
        // replaces the one before, and until the first there is nothing to call.
        judged = std::move(whenJudged);
    }

    // The last sentence's continuation, for the test to call.
    std::function<void()> judged;

private:
    Calls& m_calls;
};

}
