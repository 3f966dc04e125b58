/*
 * Pins down how a file of KEY=value lines is parsed, looked up, rewritten and saved. The first
 * tests and the rewriting one work on plain text through static functions, and the others go
 * through an object tied to a path, which has to notice when the file changes, disappears or
 * cannot be read. Reading is lenient, skipping a bad line and keeping the rest, while saving is
 * strict and refuses whatever it could not write back faithfully.
 */
#include "platform/files/EnvFile.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

using namespace dioravel;
using dioravel::test::CapturedLog;
using dioravel::test::TempFolder;
using dioravel::testing::readFile;
using dioravel::testing::writeFile;

namespace fs = std::filesystem;

TEST(EnvFile, Grammar)
{
    // The last of several equal names wins, and a value starts after the first equals sign. Quote
    // marks of both kinds are stripped from its ends but kept inside, so '"q"uoted'" gives
    // q"uoted. "export" counts as a prefix only when followed by space, and a leading byte order
    // mark is ignored. That mark is a separate literal because its last hex escape would otherwise
    // swallow the A.
    struct Case {
        const char* text;
        EnvFile::Values values;
    } cases[] = {
        { "export  KEY = \"value\" ", { { "KEY", "value" } } },
        { "A=1\nA=2", { { "A", "2" } } },
        { "A=\n", { { "A", "" } } },
        { "A=x # not a comment", { { "A", "x # not a comment" } } },
        { "  # comment=1\n\t#B=2", {} },
        { "no equals sign\n=no name", {} },
        { "A='\"q\"uoted'\"", { { "A", "q\"uoted" } } },
        { "A=b=c", { { "A", "b=c" } } },
        { "A=1\r\nB=2\rC=3\u2028D=4", { { "A", "1" }, { "B", "2" }, { "C", "3" }, { "D", "4" } } },
        { "exportA=1", { { "exportA", "1" } } },
        { "A=\xff\xfe", {} },
        { "\xef\xbb\xbf"
          "A=1\nB=2",
            { { "A", "1" }, { "B", "2" } } },
        { "\xef\xbb\xbf", {} },
        { "", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(EnvFile::parse(c.text), c.values) << c.text;
}

TEST(EnvFile, ALineThatDoesNotReadIsNamedAndTheOthersAreRead)
{
    struct Case {
        std::string text;
        EnvFile::Values values;
        std::vector<std::string> problems;
    } cases[] = {
        { "A=1\nNAME=caf\xe9\nB=2\n", { { "A", "1" }, { "B", "2" } }, { "line 2 is not UTF-8 text" } },
        { "# caf\xe9 in a comment\r\nA=1", { { "A", "1" } }, { "line 1 is not UTF-8 text" } },
        { "A=1\nno equals sign\n = no name\r\nB=2", { { "A", "1" }, { "B", "2" } }, { "line 2 has no \"=\"", "line 3 has no name before \"=\"" } },
        { "A=1\rnot an entry\nB=2", { { "A", "1" }, { "B", "2" } }, { "line 1 has no \"=\"" } },
        { "\xef\xbb\xbf\xff\nA=1", { { "A", "1" } }, { "line 1 is not UTF-8 text" } },
    };
    for (const Case& c : cases) {
        EnvFile::Parsed parsed = EnvFile::read(c.text);
        EXPECT_EQ(parsed.values, c.values) << c.text;
        EXPECT_EQ(parsed.problems, c.problems) << c.text;
    }
}

// A file with a stray byte or a huge paste keeps every key it holds, and says what it skipped.
TEST(EnvFile, AFileWithABadLineOrOverAMegabyteStillGivesItsKeys)
{
    TempFolder folder;
    CapturedLog log;
    EnvFile file(folder / ".env");
    writeFile(folder / ".env", "# r\xe9sum\xe9 of the keys\nANTHROPIC_API_KEY=sk-1\n");
    EXPECT_EQ(file.value("ANTHROPIC_API_KEY"), "sk-1");
    EXPECT_EQ(file.value("ANTHROPIC_API_KEY"), "sk-1");
    EXPECT_EQ(log.lines, std::vector<std::string> { "keys: " + (folder / ".env").string() + ": line 1 is not UTF-8 text, skipped" })
        << "named once for the file as it is";

    writeFile(folder / ".env", "# " + std::string(2 << 20, 'x') + "\nANTHROPIC_API_KEY=sk-2\n");
    // The time is moved on by hand because two writes can fall within one tick of the file's
    // clock.
    fs::last_write_time(folder / ".env", fs::last_write_time(folder / ".env") + std::chrono::seconds(1));
    EXPECT_EQ(file.value("ANTHROPIC_API_KEY"), "sk-2");

    // A folder in the file's place exists but cannot be read as a file. The system's own words for
    // that vary, so only the start and end of the message are compared.
    fs::remove(folder / ".env");
    fs::create_directory(folder / ".env");
    log.lines.clear();
    EXPECT_EQ(file.value("ANTHROPIC_API_KEY"), std::nullopt);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.lines[0].starts_with("keys: cannot read " + (folder / ".env").string())) << log.lines[0];
    EXPECT_TRUE(log.lines[0].ends_with("; no key is read from it")) << log.lines[0];
}

TEST(EnvFile, ReadsAgainWhenTheFileChanges)
{
    TempFolder folder;
    EnvFile file(folder / ".env");
    EXPECT_EQ(file.value("KEY"), std::nullopt);
    writeFile(folder / ".env", "KEY=one\n");
    EXPECT_EQ(file.value("KEY"), "one");
    // The new text is as long as the old one, so its size cannot reveal the change; the time moved
    // on below does.
    writeFile(folder / ".env", "KEY=two\n");
    fs::last_write_time(folder / ".env", fs::last_write_time(folder / ".env") + std::chrono::seconds(1));
    EXPECT_EQ(file.value("KEY"), "two");
    fs::remove(folder / ".env");
    EXPECT_EQ(file.value("KEY"), std::nullopt);
}

TEST(EnvFile, RewrittenKeepsOtherLinesAndReplacesTheKey)
{
    // Lines that set the key are dropped and the new one goes at the end, after a line break if
    // the text lacked one. A comment or a longer name such as ANTHROPIC_API_KEY_2 is no match. A
    // line with a space before the equals sign stays, but the parser takes the last value, so the
    // appended one wins. An empty value appends nothing.
    struct Case {
        const char* text;
        const char* value;
        const char* written;
    } cases[] = {
        { "# ANTHROPIC_API_KEY=old\nexport ANTHROPIC_API_KEY=x\n  ANTHROPIC_API_KEY=y\nOTHER=1\n", "new",
            "# ANTHROPIC_API_KEY=old\nOTHER=1\nANTHROPIC_API_KEY=new\n" },
        { "ANTHROPIC_API_KEY =spaced\n", "new", "ANTHROPIC_API_KEY =spaced\nANTHROPIC_API_KEY=new\n" },
        { "ANTHROPIC_API_KEY=only\n", "", "\n" },
        { "", "new", "ANTHROPIC_API_KEY=new\n" },
        { "A=1", "new", "A=1\nANTHROPIC_API_KEY=new\n" },
        { "A=1\n\n", "new", "A=1\n\nANTHROPIC_API_KEY=new\n" },
        { "ANTHROPIC_API_KEY_2=keep\nexport  ANTHROPIC_API_KEY=two spaces\n", "",
            "ANTHROPIC_API_KEY_2=keep\nexport  ANTHROPIC_API_KEY=two spaces\n" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(EnvFile::rewritten(c.text, "ANTHROPIC_API_KEY", c.value), c.written) << c.text;
}

TEST(EnvFile, SaveWritesAnOwnerOnlyFileAndRefusesWhatWouldLoseOrInject)
{
    TempFolder folder;
    fs::path path = folder / "root" / ".env";
    EnvFile file(path);
    // Looking the key up while the file is missing makes the object remember that, so the later
    // lookup shows that saving refreshes it.
    EXPECT_EQ(file.value("KEY"), std::nullopt);
    // The folder "root" does not exist yet and is created by the save, which also trims the space
    // and line break around the value.
    ASSERT_TRUE(file.save("KEY", "  typed value \n").ok());
    EXPECT_EQ(readFile(path), "KEY=typed value\n");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(file.value("KEY"), "typed value") << "read again at once, even within the same second";

    // A file the user made readable to others becomes the owner's alone too.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    ASSERT_TRUE(file.save("KEY", "second").ok());
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // A line break in the value would start an entry of its own, here injected=1, and the parser
    // also splits at a lone carriage return. A file that is not UTF-8 is refused because its
    // unreadable line could not be carried over.
    struct Refused {
        const char* file;
        const char* value;
        const char* message;
    } refused[] = {
        { "KEY=ok\n", "one\ninjected=1", "the key holds a line break" },
        { "KEY=ok\n", "one\rtwo", "the key holds a line break" },
        { "KEY=ok\nLATIN1=caf\xe9\n", "new", "the key file is not UTF-8 text" },
    };
    for (const Refused& c : refused) {
        // Each case starts from its own text, so the comparison at the end shows that a refused
        // save wrote nothing.
        writeFile(path, c.file);
        Result<void> saved = file.save("KEY", c.value);
        ASSERT_FALSE(saved.ok()) << c.value;
        EXPECT_EQ(saved.error().message, c.message);
        EXPECT_EQ(readFile(path), c.file) << "left alone";
    }
}
