#include "platform/files/EnvFile.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

using namespace dioravel;
using dioravel::test::TempFolder;
using dioravel::testing::readFile;
using dioravel::testing::writeFile;

namespace fs = std::filesystem;

TEST(EnvFile, Grammar)
{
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
        { "\xef\xbb\xbf" "A=1\nB=2", { { "A", "1" }, { "B", "2" } } },
        { "\xef\xbb\xbf", {} },
        { "", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(EnvFile::parse(c.text), c.values) << c.text;
}

TEST(EnvFile, ReadsAgainWhenTheFileChanges)
{
    TempFolder folder;
    EnvFile file(folder / ".env");
    EXPECT_EQ(file.value("KEY"), std::nullopt);
    writeFile(folder / ".env", "KEY=one\n");
    EXPECT_EQ(file.value("KEY"), "one");
    writeFile(folder / ".env", "KEY=two\n");
    fs::last_write_time(folder / ".env", fs::last_write_time(folder / ".env") + std::chrono::seconds(1));
    EXPECT_EQ(file.value("KEY"), "two");
    fs::remove(folder / ".env");
    EXPECT_EQ(file.value("KEY"), std::nullopt);
}

TEST(EnvFile, RewrittenKeepsOtherLinesAndReplacesTheKey)
{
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
    EXPECT_EQ(file.value("KEY"), std::nullopt);
    ASSERT_TRUE(file.save("KEY", "  typed value \n").ok());
    EXPECT_EQ(readFile(path), "KEY=typed value\n");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(file.value("KEY"), "typed value") << "read again at once, even within the same second";

    // A file the user made readable to others becomes the owner's alone too.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    ASSERT_TRUE(file.save("KEY", "second").ok());
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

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
        writeFile(path, c.file);
        Result<void> saved = file.save("KEY", c.value);
        ASSERT_FALSE(saved.ok()) << c.value;
        EXPECT_EQ(saved.error().message, c.message);
        EXPECT_EQ(readFile(path), c.file) << "left alone";
    }
}
