#include "core/App/Studio/OpenAddress.h"
#include "platform/net/LocalServer.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace dioravel;
namespace fs = std::filesystem;

namespace {

constexpr const char* someAddress = "http://127.0.0.1:41237/5f0c9a7d3e2b41c08f6a1d2e3b4c5d6e/";
constexpr const char* someKey = "5f0c9a7d3e2b41c08f6a1d2e3b4c5d6e";

unsigned modeOf(const fs::path& path)
{
    struct stat status { };
    return ::lstat(path.c_str(), &status) == 0 ? unsigned(status.st_mode & 07777) : 0;
}

// A desktop opener of the test's own, on PATH: it writes down what it was given, then stays
// until the test lets it go (as a browser starting would), a minute at most. It goes too once its
// folder has: a test's output ends only when every process that shares it has ended.
class FakeOpener {
public:
    FakeOpener()
    {
        dioravel::testing::writeScript(m_folder / "bin" / "xdg-open",
            "printf '%s' \"$1\" > " + (m_folder / "given.tmp").string() + "\nmv " + (m_folder / "given.tmp").string() + " "
                + given().string() + "\nfor i in $(seq 1200); do { [ -e " + (m_folder / "go").string() + " ] || [ ! -d "
                + m_folder.path().string() + " ]; } && exit 0; sleep 0.05; done\n");
    }
    ~FakeOpener() { release(); }

    fs::path given() const { return m_folder / "given"; }
    // What the opener was handed, once it has started; empty when it did not within 20 s.
    std::string waitForArgument() const
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(given()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return dioravel::testing::readFile(given());
    }
    void release() const { dioravel::testing::writeFile(m_folder / "go", ""); }

private:
    test::TempFolder m_folder;
    test::ScopedEnv m_path { "PATH", (m_folder / "bin").string() + ":" + std::getenv("PATH") };
};

TEST(OpenAddress, TheOpenerGetsAPageOfTheUsersOwnThatLeadsToTheAddress)
{
    test::TempFolder home;
    test::ScopedEnv homeVariable { "HOME", home.path().string() };
    test::ScopedEnv cache { "XDG_CACHE_HOME", nullptr };
    struct Case {
        const char* what;
        std::optional<std::string> runtime;
        fs::path folder;
    } cases[] = {
        { "the runtime folder", (home / "run").string(), home / "run" / "dioravel" },
        { "no runtime folder: the cache", std::nullopt, home / ".cache" / "dioravel" },
    };
    for (const Case& c : cases) {
        test::ScopedEnv runtime { "XDG_RUNTIME_DIR", c.runtime };
        EXPECT_EQ(OpenAddress::pageFolder(), c.folder) << c.what;
        // A page left by an earlier start may have been swapped for a link; the link goes, and
        // what it led to stays as it was.
        fs::create_directories(c.folder);
        ::chmod(c.folder.c_str(), 0755);
        dioravel::testing::writeFile(home / "elsewhere.txt", "kept");
        fs::create_symlink(home / "elsewhere.txt", c.folder / "studio.html");

        FakeOpener opener;
        OpenAddress::withDesktop(someAddress);
        std::string argument = opener.waitForArgument();
        EXPECT_EQ(argument, (c.folder / "studio.html").string()) << c.what;
        EXPECT_EQ(argument.find(someKey), std::string::npos) << c.what;
        EXPECT_NE(dioravel::testing::readFile(argument).find(std::string("url=") + someAddress), std::string::npos) << c.what;
        EXPECT_EQ(modeOf(argument), 0600u) << c.what;
        EXPECT_EQ(modeOf(c.folder), 0700u) << c.what << ": narrowed to the user's own";
        EXPECT_EQ(dioravel::testing::readFile(home / "elsewhere.txt"), "kept") << c.what;
    }
}

TEST(OpenAddress, AFolderThatIsALinkIsNotUsed)
{
    test::TempFolder runtime;
    test::ScopedEnv runtimeVariable { "XDG_RUNTIME_DIR", runtime.path().string() };
    fs::create_directories(runtime / "theirs");
    fs::create_directory_symlink(runtime / "theirs", runtime / "dioravel");
    test::CapturedLog log;
    FakeOpener opener;
    OpenAddress::withDesktop(someAddress);
    EXPECT_TRUE(fs::is_empty(runtime / "theirs"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("it is a link or not a folder; open the address above in a browser"), std::string::npos) << log.lines[0];
    EXPECT_FALSE(fs::exists(opener.given()));
}

// As another user, reads every process's command line and environment under /proc while the
// opener runs, and looks there for the studio's key (and, to show that the search sees the
// opener at all, for the page's path).
TEST(OpenAddress, AnotherUserFindsTheKeyNowhereUnderProc)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to make and become a second user account";
    constexpr const char* peer = "dioravel-peer";
    if (dioravel::testing::runShell(std::string("id -u ") + peer + " >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "
            + peer + " 2>&1")
            .status
        != 0)
        GTEST_SKIP() << "could not make the second user account " << peer;

    test::TempFolder runtime;
    ::chmod(runtime.path().c_str(), 0755);
    test::ScopedEnv runtimeVariable { "XDG_RUNTIME_DIR", runtime.path().string() };
    VirtualClock clock;
    MainQueue queue { clock };
    auto started = LocalServer::start(queue, [](LocalRequest) -> LocalServer::MainPart { return [] { return LocalResponse::json(200, "{}"); }; });
    ASSERT_TRUE(started.ok());
    std::unique_ptr<LocalServer> server = std::move(*started);
    std::string address = server->address();
    std::string key = address.substr(address.size() - 33, 32);

    FakeOpener opener;
    OpenAddress::withDesktop(address);
    std::string page = opener.waitForArgument();
    ASSERT_FALSE(page.empty());

    // The text sought comes in on standard input, so that it is in no command line itself.
    test::TempFolder sought;
    auto search = [&](const std::string& text) {
        dioravel::testing::writeFile(sought / "text", text);
        return dioravel::testing::runShell(std::string("runuser -u ") + peer + " -- sh -c 'if grep -aqF -f - /proc/[0-9]*/cmdline"
            + " /proc/[0-9]*/environ /proc/[0-9]*/task/[0-9]*/cmdline /proc/[0-9]*/task/[0-9]*/environ 2>/dev/null;"
            + " then echo found; else echo nowhere; fi; cat " + page + " >/dev/null 2>&1 && echo page-read' < "
            + (sought / "text").string())
            .output;
    };
    EXPECT_EQ(search(page), "found\n") << "the search sees the opener's arguments";
    EXPECT_EQ(search(key), "nowhere\n") << "nor the page, nor the key";
    opener.release();
}

}
