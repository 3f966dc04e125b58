/*
 * Pins down where a key comes from, what counts as empty and how the root folder is found, using
 * .env files written for each case. The environment belongs to the whole process, so a ScopedEnv
 * has to stay alive across the call it is meant for.
 */
#include "core/App/Settings/Keys.h"
#include "core/App/Settings/VoiceMood.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace dioravel;
using dioravel::test::ScopedEnv;
using dioravel::test::TempFolder;
using dioravel::testing::writeFile;

namespace fs = std::filesystem;

TEST(Keys, EnvironmentBeforeFile)
{
    TempFolder folder;
    writeFile(folder / ".env", "PIXELLAB_API_KEY=from-file\nDIORAVEL_TEST_EMPTY=\n");
    EnvFile file(folder / ".env");
    // Spaces and quotes around a value are stripped before it is judged: the second row gives
    // from-env, while the last row's three quote characters leave nothing and fall back to the
    // file, as an empty variable does.
    struct Case {
        std::optional<std::string> environment;
        std::optional<std::string> found;
    } cases[] = {
        { std::nullopt, "from-file" },
        { " 'from-env' ", "from-env" },
        { "", "from-file" },
        { "\"'\"", "from-file" },
    };
    for (const Case& c : cases) {
        ScopedEnv variable("PIXELLAB_API_KEY", c.environment);
        EXPECT_EQ(Keys::lookup("PIXELLAB_API_KEY", file), c.found) << c.environment.value_or("unset");
    }
    // An empty value in the file counts as no key, the same as a name the file lacks.
    ScopedEnv unset("DIORAVEL_TEST_EMPTY", std::nullopt);
    EXPECT_EQ(Keys::lookup("DIORAVEL_TEST_EMPTY", file), std::nullopt);
    EXPECT_EQ(Keys::lookup("DIORAVEL_TEST_MISSING", file), std::nullopt);
}

TEST(Keys, RootIsTheFirstFolderWithEnvOrMarker)
{
    TempFolder folder;
    fs::create_directories(folder / "repo/build/bin");
    writeFile(folder / "repo/.dioravel-root", "");
    fs::create_directories(folder / "other/deep");
    writeFile(folder / "other/.env", "");
    fs::create_directories(folder / "bare");

    // Each start is climbed in turn: neither bin nor build has one of the files, so repo's marker
    // decides. Nothing is found from bare, so the second start is tried.
    EXPECT_EQ(Keys::findRoot({ folder / "repo/build/bin" }), folder / "repo");
    EXPECT_EQ(Keys::findRoot({ folder / "other/deep/../deep" }), folder / "other");
    EXPECT_EQ(Keys::findRoot({ folder / "bare", folder / "other/deep" }), folder / "other");

    // This repository has its marker; the test program finds it when it runs below it, but a build
    // folder may lie anywhere.
    fs::path source = fs::canonical(DIORAVEL_SOURCE_DIR);
    EXPECT_EQ(Keys::findRoot({ source / "core" / "App" }), source);
    fs::path program = fs::canonical("/proc/self/exe");
    // Paths are compared folder by folder, not as text: /a/repo and /a/repo-old/bin part at the
    // second folder, before source has run out, so that program is not below it.
    bool programBelowSource = std::mismatch(source.begin(), source.end(), program.begin(), program.end()).first == source.end();
    if (programBelowSource) {
        EXPECT_EQ(fs::canonical(Keys::root()), source);
    }
}

TEST(VoiceMood, SupportFileTakesTheFirstExactKeyLine)
{
    // The first matching line decides even when its value is empty, so sk-5 is not reached. A
    // space before the equals sign spoils the match, and a byte that is not valid UTF-8 must not
    // stop the reading.
    struct Case {
        const char* text;
        std::optional<std::string> key;
    } cases[] = {
        { "ANTHROPIC_API_KEY=sk-1\nANTHROPIC_API_KEY=sk-2", "sk-1" },
        { "  export ANTHROPIC_API_KEY=\"sk-3\"  ", "sk-3" },
        { "export ANTHROPIC_API_KEY = \"sk-4\"", std::nullopt },
        { "ANTHROPIC_API_KEY=\nANTHROPIC_API_KEY=sk-5", std::nullopt },
        { "OTHER=1", std::nullopt },
        { "# na\xefve\nANTHROPIC_API_KEY=sk-6", "sk-6" },
    };
    for (const Case& c : cases) {
        TempFolder folder;
        writeFile(folder / ".env", c.text);
        EXPECT_EQ(VoiceMood::keyFromSupportFile(folder / ".env"), c.key) << c.text;
    }
    TempFolder empty;
    EXPECT_EQ(VoiceMood::keyFromSupportFile(empty / ".env"), std::nullopt);
}

TEST(VoiceMood, OfflineProvidesNoKeyAtAll)
{
    ScopedEnv key("ANTHROPIC_API_KEY", "sk-env");
    {
        // Being set is enough, even to an empty string; std::nullopt below unsets it, also when
        // the test run itself was started offline.
        ScopedEnv offline("HAVRELLE_OFFLINE", std::string());
        EXPECT_EQ(VoiceMood::providedKey(), std::nullopt);
    }
    ScopedEnv online("HAVRELLE_OFFLINE", std::nullopt);
    EXPECT_EQ(VoiceMood::providedKey(), "sk-env");
}

TEST(Keys, OriginFollowsTheEnvironmentThenTheFile)
{
    TempFolder folder;
    writeFile(folder / ".env", "PIXELLAB_API_KEY=from-file\nDIORAVEL_TEST_QUOTES=''\n");
    EnvFile file(folder / ".env");
    // Must agree with lookup on what is empty: blanks in the environment leave the answer to the
    // file, and '' in the file counts as missing.
    struct Case {
        const char* name;
        std::optional<std::string> environment;
        Keys::Origin origin;
    } cases[] = {
        { "PIXELLAB_API_KEY", "set", Keys::Origin::environment },
        { "PIXELLAB_API_KEY", " \t", Keys::Origin::file },
        { "PIXELLAB_API_KEY", std::nullopt, Keys::Origin::file },
        { "DIORAVEL_TEST_QUOTES", std::nullopt, Keys::Origin::missing },
        { "DIORAVEL_TEST_ABSENT", std::nullopt, Keys::Origin::missing },
    };
    for (const Case& c : cases) {
        ScopedEnv variable(c.name, c.environment);
        EXPECT_EQ(Keys::origin(c.name, file), c.origin) << c.name << " " << c.environment.value_or("unset");
    }
}

TEST(Keys, PathsInTheHomeFolderAreShownFromTilde)
{
    // The slash at the end of HOME must not matter, and whole folders are matched: /home/adam
    // begins with the text /home/ada but lies outside it.
    ScopedEnv home("HOME", "/home/ada/");
    struct Case {
        const char* path;
        const char* shown;
    } cases[] = {
        { "/home/ada/.config/dioravel/.env", "~/.config/dioravel/.env" },
        { "/home/ada", "~" },
        { "/home/adam/.env", "/home/adam/.env" },
        { "/srv/home/ada/.env", "/srv/home/ada/.env" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Keys::shownPath(c.path), c.shown) << c.path;
}
