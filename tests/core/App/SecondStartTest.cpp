#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace dioravel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Waits up to 30 s for the condition, checking every 20 ms.
template<typename Condition>
bool within(Condition condition)
{
    for (auto end = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(20ms)) {
        if (condition())
            return true;
    }
    return condition();
}

// Starts of the built main program for one user on one display, which no X server answers: each
// wallpaper draws off screen. The browser opener is a script that writes down what it was given.
class SecondStart : public ::testing::Test {
protected:
    test::TempFolder home;
    fs::path program = fs::path(DIORAVEL_BINARY_DIR) / "bin" / "dioravel-core";
    fs::path opened = home / "opened.txt";
    std::vector<pid_t> started;

    void SetUp() override
    {
        if (!fs::exists(program))
            GTEST_SKIP() << "needs a built dioravel-core";
        writeScript(home / "bin" / "xdg-open", "echo \"$1\" >> '" + opened.string() + "'");
    }

    void TearDown() override
    {
        // Only a child still running and not yet reaped: a reaped one's number may be another's now.
        for (pid_t pid : started) {
            if (::waitpid(pid, nullptr, WNOHANG) == 0 && ::kill(pid, SIGKILL) == 0)
                ::waitpid(pid, nullptr, 0);
        }
    }

    struct Run {
        pid_t pid = 0;
        fs::path output;
        std::optional<int> status; // once it has ended: its exit status, or -1 when a signal ended it

        std::string printed() const { return readFile(output); }
        bool running()
        {
            int raw = 0;
            if (!status && ::waitpid(pid, &raw, WNOHANG) == pid)
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            return !status;
        }
    };

    Run start(std::vector<std::string> arguments)
    {
        static int runs = 0;
        Run run { 0, home / ("output-" + std::to_string(++runs) + ".txt"), std::nullopt };
        const std::string display = ":" + std::to_string(50000 + ::getpid() % 10000);
        std::vector<std::string> environment { "PATH=" + (home / "bin").string() + ":/usr/bin:/bin", "HOME=" + home.path().string(),
            "XDG_RUNTIME_DIR=" + (home / "run").string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
            "XDG_DATA_HOME=" + (home / "data").string(), "XDG_CACHE_HOME=" + (home / "cache").string(), "DISPLAY=" + display,
            "HAVRELLE_SCREENS=64x40@1", "HAVRELLE_LAUNCHED=1", "HAVRELLE_SOUNDTRACK=0", "HAVRELLE_OFFLINE=1" };
        arguments.insert(arguments.begin(), program.string());
        run.pid = spawnWithOutput(std::move(arguments), std::move(environment), run.output);
        EXPECT_NE(run.pid, 0);
        started.push_back(run.pid);
        return run;
    }

    // The exit status once the run has ended; absent when it runs on after 30 s.
    static std::optional<int> ended(Run& run)
    {
        within([&] { return !run.running(); });
        return run.status;
    }

    static bool showsTheWallpaper(Run& run)
    {
        return within([&] { return run.printed().find("Dioravel running") != std::string::npos || !run.running(); }) && run.running();
    }

    std::vector<std::string> pagesOpened() const
    {
        std::vector<std::string> lines;
        std::istringstream in(readFile(opened));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

const std::string handedOver = "Dioravel is already running on this display: its studio opens in the browser.\n";
const std::string quiet = "Dioravel is already running on this display.\n";

TEST_F(SecondStart, LeavesOneWallpaperAndOpensTheRunningCopysPage)
{
    Run first = start({});
    ASSERT_TRUE(showsTheWallpaper(first)) << first.printed();
    EXPECT_TRUE(pagesOpened().empty()) << "a start from a build folder opens no studio";

    // A start at login says so and opens nothing; a start from the menu or a shell opens the page.
    Run login = start({ "--autostart" });
    EXPECT_EQ(ended(login), 0);
    EXPECT_EQ(login.printed(), quiet);
    Run second = start({ "--world", "worlds/forest-01" });
    EXPECT_EQ(ended(second), 0);
    EXPECT_EQ(second.printed(), handedOver);
    ASSERT_TRUE(within([&] { return !pagesOpened().empty(); })) << first.printed();
    EXPECT_EQ(pagesOpened().size(), 1u);
    EXPECT_EQ(fs::path(pagesOpened()[0]).filename(), "studio.html");
    EXPECT_TRUE(first.running());

    // Tools are no wallpaper starts: they run beside it.
    Run tool = start({ "--quit-all" });
    EXPECT_EQ(ended(tool), 0);
    EXPECT_TRUE(tool.printed().starts_with("Asked 1 Dioravel process(es)")) << tool.printed();
    EXPECT_EQ(ended(first), 0);
}

TEST_F(SecondStart, TwoStartsAtTheSameMomentLeaveOneWallpaper)
{
    Run a = start({});
    Run b = start({});
    // One shows the wallpaper; the other hands over to it and ends, whichever came first.
    ASSERT_TRUE(within([&] { return !a.running() || !b.running(); })) << a.printed() << b.printed();
    Run& gone = a.running() ? b : a;
    Run& staying = a.running() ? a : b;
    EXPECT_EQ(ended(gone), 0);
    EXPECT_EQ(gone.printed(), handedOver);
    EXPECT_TRUE(showsTheWallpaper(staying)) << staying.printed();
    EXPECT_TRUE(within([&] { return pagesOpened().size() == 1; })) << staying.printed();
}

}
}
