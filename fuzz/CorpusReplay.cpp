// Feeds every file of a fuzz target's corpus to the target, as the normal test suite runs, and
// checks that each file a target makes from its inputs is opened by the reader it is meant for:
// a target that writes where the program no longer reads tests nothing.
#include "fuzz/FileReach.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// Watches the folders of the files an input was made into, and collects the names of those that
// were opened. The names are relative to the scratch folder, which is the same for every input.
class OpenedFiles {
public:
    OpenedFiles()
        : m_inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
    }
    ~OpenedFiles() { ::close(m_inotify); }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;

    bool ready() const { return m_inotify >= 0; }

    void watch(const std::vector<fs::path>& files)
    {
        for (const fs::path& file : files) {
            const fs::path folder = file.parent_path();
            m_written.insert(file);
            if (std::ranges::any_of(m_folders, [&](const auto& entry) { return entry.second == folder; }))
                continue;
            int watch = ::inotify_add_watch(m_inotify, folder.c_str(), IN_OPEN);
            if (watch >= 0)
                m_folders[watch] = folder;
        }
    }

    // Reads what happened since watch() and stops watching.
    void collect()
    {
        alignas(inotify_event) char buffer[16384];
        for (ssize_t got; (got = ::read(m_inotify, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                auto folder = m_folders.find(event->wd);
                if (event->len > 0 && folder != m_folders.end())
                    m_opened.insert(folder->second / event->name);
                at += sizeof(inotify_event) + event->len;
            }
        }
        for (const auto& [watch, folder] : m_folders)
            ::inotify_rm_watch(m_inotify, watch);
        m_folders.clear();
    }

    // The files written for some input that no input's reader opened.
    std::vector<fs::path> unread() const
    {
        std::vector<fs::path> never;
        std::ranges::set_difference(m_written, m_opened, std::back_inserter(never));
        return never;
    }

private:
    int m_inotify;
    std::map<int, fs::path> m_folders;
    std::set<fs::path> m_written;
    std::set<fs::path> m_opened;
};

}

// The corpus folder comes from DIORAVEL_FUZZ_CORPUS, which the test's registration sets, so that
// this file compiles once for every target.
TEST(FuzzCorpus, EveryFileRunsThroughTheTarget)
{
    const char* corpus = std::getenv("DIORAVEL_FUZZ_CORPUS");
    ASSERT_NE(corpus, nullptr) << "DIORAVEL_FUZZ_CORPUS names no corpus folder";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(corpus))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << "no seeds in " << corpus;

    OpenedFiles opened;
    ASSERT_TRUE(opened.ready()) << "no inotify";
    dioravel::fuzz::filesWritten = [&](const std::vector<fs::path>& written) { opened.watch(written); };
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
        opened.collect();
    }
    dioravel::fuzz::filesWritten = nullptr;
    for (const fs::path& file : opened.unread())
        ADD_FAILURE() << "the target makes " << file << " but no seed's run opens it: its reader looks elsewhere";
}
