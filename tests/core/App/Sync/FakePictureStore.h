#pragma once

#include "platform/backdrop/DesktopPictureStore.h"

#include <functional>
#include <memory>

namespace dioravel::testing {

// A desktop-picture store in memory whose contents the test sees and changes through a shared
// state, also after the store itself was handed over.
struct FakeStoreState {
    explicit FakeStoreState(PictureEntries start = {})
        : entries(std::move(start))
    {
    }

    PictureEntries entries;
    int reads = 0;
    int writes = 0;
    bool readFails = false;
    bool writeFails = false;
    // Runs after every write, as a desktop that rewrites its settings would.
    std::function<void(PictureEntries&)> afterWrite;
};

class FakePictureStore final : public DesktopPictureStore {
public:
    explicit FakePictureStore(std::shared_ptr<FakeStoreState> state, std::string name = "fake")
        : m_state(std::move(state))
        , m_name(std::move(name))
    {
    }

    std::string_view name() const override { return m_name; }
    std::string_view fillStyle() const override { return "fill"; }

    Result<PictureEntries> read() override
    {
        ++m_state->reads;
        if (m_state->readFails)
            return Error { "the store does not answer" };
        return m_state->entries;
    }

    Result<void> write(const PictureEntries& entries) override
    {
        if (m_state->writeFails)
            return Error { "the store refuses" };
        ++m_state->writes;
        for (const auto& [path, entry] : entries)
            m_state->entries[path].choice = entry.choice;
        if (m_state->afterWrite)
            m_state->afterWrite(m_state->entries);
        return {};
    }

private:
    std::shared_ptr<FakeStoreState> m_state;
    std::string m_name;
};

// One workspace entry of a monitor.
inline std::pair<const std::string, PictureEntry> place(const std::string& display, const std::string& space,
    std::optional<PictureChoice> choice)
{
    return { display + "/" + space, PictureEntry { display, space, std::move(choice) } };
}

}
