/*
 * Checks a settings store kept in one JSON file: typed reads with registered fallbacks, the exact
 * text written, and what becomes of values or whole files that do not read. Each test works in a
 * temporary folder of its own and often compares the captured log in full, so the wording and
 * number of messages are part of what is fixed here. Later tests let several stores, threads and
 * processes write to the same file and count the keys that survive. A store is expected to follow
 * the file as it is now, not as it was when first read.
 */
#include "platform/files/Defaults.h"
#include "platform/files/Files.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace dioravel;
using dioravel::test::CapturedLog;
using dioravel::test::TempFolder;

namespace {

// The result is dereferenced unchecked, so the file has to exist and be readable.
std::string contents(const std::filesystem::path& path) { return *Files::readWhole(path); }

}

TEST(Defaults, TypedValuesWithRegisteredFallbacks)
{
    TempFolder folder;
    Defaults defaults(folder.path() / "defaults.json");
    defaults.registerDefaults({ { "havrelle.autoSort", true }, { "havrelle.soundtrack.volume", 0.6 }, { "wallpaperWorld", "village" } });
    EXPECT_TRUE(defaults.boolean("havrelle.autoSort"));
    EXPECT_EQ(defaults.number("havrelle.soundtrack.volume"), 0.6);
    EXPECT_EQ(defaults.string("wallpaperWorld"), "village");
    EXPECT_FALSE(std::filesystem::exists(defaults.file())) << "registered values are not written";

    defaults.setBoolean("havrelle.autoSort", false);
    defaults.setNumber("havrelle.soundtrack.volume", 0.25);
    defaults.setString("wallpaperWorld", "lake");
    defaults.setValue("list", nlohmann::json::array({ 1, 2 }));
    EXPECT_FALSE(defaults.boolean("havrelle.autoSort"));
    EXPECT_EQ(defaults.number("havrelle.soundtrack.volume"), 0.25);
    EXPECT_EQ(defaults.string("wallpaperWorld"), "lake");
    EXPECT_EQ(defaults.value("list"), nlohmann::json::array({ 1, 2 }));

    // Removing a key takes away only the stored value, so the registered one shows through again.
    defaults.remove("wallpaperWorld");
    EXPECT_EQ(defaults.string("wallpaperWorld"), "village");

    // Reads of the wrong type, and of absent keys.
    struct Case {
        const char* key;
        bool boolean;
        double number;
        std::optional<std::string> string;
    };
    defaults.setNumber("two", 2);
    defaults.setString("text", "yes");
    // Numbers and booleans convert into each other: 2 reads as true and a stored false reads as 0,
    // both without a message. A text or a list does not convert, and nothing but a text reads as a
    // text. The registered true for havrelle.autoSort does not help the text read either, as it is
    // no text itself.
    const Case cases[] = {
        { "two", true, 2, std::nullopt },
        { "text", false, 0, "yes" },
        { "havrelle.autoSort", false, 0, std::nullopt },
        { "list", false, 0, std::nullopt },
        { "absent", false, 0, std::nullopt },
    };
    // The order of the reads below decides which one is reported. For "two" the boolean and number
    // reads succeed, so the text read is the first to fail; for "list" the boolean read already
    // fails, and the two after it stay quiet. An absent key is not a mistake and gives no line.
    CapturedLog log;
    for (const Case& test : cases) {
        EXPECT_EQ(defaults.boolean(test.key), test.boolean) << test.key;
        EXPECT_EQ(defaults.number(test.key), test.number) << test.key;
        EXPECT_EQ(defaults.string(test.key), test.string) << test.key;
    }
    EXPECT_EQ(defaults.value("absent"), std::nullopt);
    // A key is named once a run, by the first read of the wrong type.
    EXPECT_EQ(log.lines,
        (std::vector<std::string> { "defaults: \"two\" is 2.0, not a text; using none", "defaults: \"text\" is \"yes\", not true or false; using false",
            "defaults: \"havrelle.autoSort\" is false, not a text; using none", "defaults: \"list\" is [1,2], not true or false; using false" }));
}

// A value of the wrong type is not read as false: the registered default is used, and named.
TEST(Defaults, AMistypedValueGivesTheRegisteredDefaultWithOneLine)
{
    TempFolder folder;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the store reads it. The null is a stored value of the wrong type, not an absent key,
    // and is therefore reported.
    std::ofstream(folder.path() / "defaults.json") << R"({"havrelle.autoSort": "yes", "havrelle.soundtrack.volume": "loud",
        "wallpaperWorld": 3, "havrelle.skyEnabled": null})";
    Defaults defaults(folder.path() / "defaults.json");
    defaults.registerDefaults({ { "havrelle.autoSort", true }, { "havrelle.soundtrack.volume", 0.6 }, { "wallpaperWorld", "village" },
        { "havrelle.skyEnabled", true } });
    CapturedLog log;
    // The second pass must give the same values without adding to the log.
    for (int read = 0; read < 2; ++read) {
        EXPECT_TRUE(defaults.boolean("havrelle.autoSort"));
        EXPECT_EQ(defaults.number("havrelle.soundtrack.volume"), 0.6);
        EXPECT_EQ(defaults.string("wallpaperWorld"), "village");
        EXPECT_TRUE(defaults.boolean("havrelle.skyEnabled"));
    }
    EXPECT_EQ(log.lines,
        (std::vector<std::string> { "defaults: \"havrelle.autoSort\" is \"yes\", not true or false; using true",
            "defaults: \"havrelle.soundtrack.volume\" is \"loud\", not a number; using 0.6",
            "defaults: \"wallpaperWorld\" is 3, not a text; using \"village\"",
            "defaults: \"havrelle.skyEnabled\" is null, not true or false; using true" }));
}

// Here the caller brings the test for the type and the words for the message. The last argument is
// only the fallback's name in the log: the call itself gives nothing back for a mistyped value,
// and the caller applies its own default. A stored false that passes the test comes back as false,
// distinct from no value.
TEST(Defaults, AReaderWithItsOwnRuleNamesAMistypedValueOnce)
{
    TempFolder folder;
    std::ofstream(folder.path() / "defaults.json") << R"({"havrelle.ambienceDensity": "dense", "havrelle.skyEnabled": false})";
    Defaults defaults(folder.path() / "defaults.json");
    auto isNumber = [](const nlohmann::json& value) { return value.is_number(); };
    auto isBoolean = [](const nlohmann::json& value) { return value.is_boolean(); };
    CapturedLog log;
    for (int read = 0; read < 2; ++read) {
        EXPECT_EQ(defaults.value("havrelle.ambienceDensity", isNumber, "not a number", "0.6"), std::nullopt);
        EXPECT_EQ(defaults.value("havrelle.skyEnabled", isBoolean, "not true or false", "true"), nlohmann::json(false));
    }
    EXPECT_EQ(log.lines, std::vector<std::string> { "defaults: \"havrelle.ambienceDensity\" is \"dense\", not a number; using 0.6" });
}

TEST(Defaults, FileIsPrettyWithSortedKeysAndWrittenAtomically)
{
    TempFolder folder;
    // The config folder does not exist yet, so the first write has to create it.
    Defaults defaults(folder.path() / "config" / "defaults.json");
    defaults.setString("zeta", "last");
    defaults.setBoolean("alpha", true);
    defaults.setNumber("mid", 1.5);
    // The keys were set as zeta, alpha, mid, and the file must list them by name, indented by four
    // spaces and with a line break at the end.
    EXPECT_EQ(contents(defaults.file()), "{\n    \"alpha\": true,\n    \"mid\": 1.5,\n    \"zeta\": \"last\"\n}\n");
    EXPECT_EQ(folder.names(), std::vector<std::string> { "config" });

    defaults.remove("mid");
    // The byte 0xff is not valid UTF-8 and JSON text must be, so it is written as the replacement
    // character, ef bf bd. The accented letter before it is valid and stays as it was.
    defaults.setString("bytes", "caf\xc3\xa9 \xff");
    EXPECT_EQ(contents(defaults.file()),
        "{\n    \"alpha\": true,\n    \"bytes\": \"caf\xc3\xa9 \xef\xbf\xbd\",\n    \"zeta\": \"last\"\n}\n");

    CapturedLog log;
    // JSON has no form for these two numbers. The key was removed above, so finding no value shows
    // that neither was stored, and each refusal logs one line.
    defaults.setNumber("mid", std::nan(""));
    defaults.setNumber("mid", INFINITY);
    EXPECT_EQ(defaults.value("mid"), std::nullopt);
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST(Defaults, ChangesFromAnotherStoreOnTheSameFileAreSeen)
{
    TempFolder folder;
    std::filesystem::path file = folder.path() / "defaults.json";
    Defaults first(file);
    Defaults second(file);
    // This read comes before the file exists, so the second store has already seen it missing and
    // must notice when the first one creates it.
    EXPECT_EQ(second.string("wallpaperWorld"), std::nullopt);

    first.setString("wallpaperWorld", "lake");
    EXPECT_EQ(second.string("wallpaperWorld"), "lake");
    // Same size, same second: the rename still tells the versions apart.
    second.setString("wallpaperWorld", "lace");
    EXPECT_EQ(first.string("wallpaperWorld"), "lace");

    // Each write starts from the file, so neither store drops the other's keys.
    first.setBoolean("a", true);
    second.setBoolean("b", true);
    first.remove("wallpaperWorld");
    EXPECT_EQ(nlohmann::json::parse(contents(file)), (nlohmann::json { { "a", true }, { "b", true } }));

    // A file that disappears takes its values with it: the store may not go on answering from what
    // it read earlier.
    std::filesystem::remove(file);
    EXPECT_FALSE(first.boolean("a"));
}

TEST(Defaults, CorruptFileIsMovedAsideAtTheFirstRead)
{
    // The object is level 1, so the 128th bracket opens level 129, one too many. Seven characters
    // come before the brackets, which puts it at column 7 + 128 = 135. Nesting this deep could
    // exhaust the stack of a parser that recurses, so the limit has to apply while reading.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        std::string text;
        std::string reason;
    };
    // The expected reasons give a position and the kind of error but never quote the file, so the
    // value of apiKey does not reach the log.
    const Case cases[] = {
        { "{ \"wallpaperWorld\": ", "is not valid JSON at line 1, column 21: unexpected end of input; expected '[', '{', or a literal" },
        { "[1, 2]", "is not a JSON object" },
        { "\"text\"", "is not a JSON object" },
        { "{ \"apiKey\": \"sk-1\" }x", "is not valid JSON at line 1, column 21: invalid literal; expected end of input" },
        { "{ \"a\": " + deep + " }", "is nested deeper than 128 levels at line 1, column 135" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text.substr(0, 40));
        TempFolder folder;
        std::filesystem::path file = folder.path() / "defaults.json";
        std::ofstream(file) << test.text;
        Defaults defaults(file);
        defaults.registerDefaults({ { "wallpaperWorld", "village" } });

        CapturedLog log;
        EXPECT_EQ(defaults.string("wallpaperWorld"), "village");
        std::filesystem::path aside = folder.path() / "defaults.json.corrupt";
        EXPECT_EQ(log.lines,
            (std::vector<std::string> { "defaults: " + file.string() + " " + test.reason + "; using the defaults",
                "defaults: moved " + file.string() + ", which did not read, to " + aside.string() }));
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(contents(aside), test.text) << "the unreadable file is kept";
        EXPECT_EQ(defaults.string("wallpaperWorld"), "village");
        EXPECT_EQ(log.lines.size(), 2u) << "told once";

        // A write after the move starts a new file holding just this key; registered values are
        // not copied in, and the file set aside keeps its text.
        defaults.setString("wallpaperWorld", "lake");
        EXPECT_EQ(nlohmann::json::parse(contents(file)), (nlohmann::json { { "wallpaperWorld", "lake" } }));
        EXPECT_EQ(contents(aside), test.text);
    }

    // An earlier copy is not overwritten, and an empty file has nothing to keep.
    TempFolder folder;
    std::filesystem::path file = folder.path() / "defaults.json";
    // With the plain name taken, the next copy gets the suffix -2. The empty file made afterwards
    // is simply written over: the final listing has no third copy.
    std::ofstream(folder.path() / "defaults.json.corrupt") << "first";
    std::ofstream(file) << "second";
    EXPECT_FALSE(Defaults(file).boolean("a"));
    EXPECT_EQ(contents(folder.path() / "defaults.json.corrupt"), "first");
    EXPECT_EQ(contents(folder.path() / "defaults.json.corrupt-2"), "second");
    std::ofstream(file, std::ios::trunc).flush();
    Defaults(file).setBoolean("a", true);
    EXPECT_EQ(folder.names(), (std::vector<std::string> { "defaults.json", "defaults.json.corrupt", "defaults.json.corrupt-2", "defaults.json.lock" }));
}

// Four threads share one store and write ten keys each, from key0 to key39 (t = 3, i = 9). Each
// write replaces the whole file, so two overlapping updates would drop a key and leave fewer than
// 40. Only the lock file may stay behind beside the settings.
TEST(Defaults, ConcurrentWritersLoseNothing)
{
    TempFolder folder;
    Defaults defaults(folder.path() / "defaults.json");
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i)
                defaults.setNumber("key" + std::to_string(t * 10 + i), i);
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(nlohmann::json::parse(contents(defaults.file())).size(), 40u);
    EXPECT_EQ(folder.names(), (std::vector<std::string> { "defaults.json", "defaults.json.lock" }));
}

TEST(Defaults, ConcurrentProcessesLoseNothing)
{
    constexpr int processes = 2;
    constexpr int keysEach = 200;
    TempFolder folder;
    std::filesystem::path file = folder.path() / "defaults.json";
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        // Each child builds its store after the fork, so the processes have just the file in
        // common and no lock inside one process can help. The child leaves through _exit, which
        // skips the exit handlers and buffered output it inherited from the test program.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Defaults defaults(file);
            for (int i = 0; i < keysEach; ++i)
                defaults.setNumber("p" + std::to_string(p) + "." + std::to_string(i), i);
            ::_exit(0);
        }
        children.push_back(child);
    }
    // All children are waited for before the file is counted: two times 200 keys, p0.0 to p1.199,
    // makes 400.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(nlohmann::json::parse(contents(file)).size(), std::size_t(processes * keysEach));
}

TEST(Defaults, SharedStoreFollowsTheEnvironment)
{
    TempFolder folder;
    std::filesystem::path file = folder.path() / "shared.json";
    // The variable is set before the shared store is asked for, as the path is expected to come
    // from it.
    test::ScopedEnv variable("HAVRELLE_DEFAULTS_FILE", file.string());
    EXPECT_EQ(Defaults::shared().file(), file);
}
