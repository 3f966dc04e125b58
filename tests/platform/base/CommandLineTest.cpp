/*
 * Tests which command lines are answered on the spot, with an exit status and printed lines, and
 * which are left to the program, with no status and no lines. A helper catches the log lines of
 * each call, and a table of argument lists is run through it against one tool, whose options take
 * no value, one, an optional one or three.
 */
#include "platform/base/CommandLine.h"
#include "platform/base/Log.h"

#include <gtest/gtest.h>

using namespace dioravel;

namespace {

using Strings = std::vector<std::string>;

struct Answered {
    // Empty when the program is to go on; 0 after help or version, 2 after an unknown option.
    std::optional<int> status;
    Strings lines;
};

Answered answer(const CommandLine& commandLine, Strings arguments)
{
    Answered answered;
    Log::setSink([&answered](std::string_view line) { answered.lines.emplace_back(line); });
    answered.status = commandLine.answer(arguments);
    // The sink refers to the local above, so it must be gone before the return, or a later log
    // line would write into a dead object.
    Log::setSink({});
    return answered;
}

}

TEST(CommandLine, AnswersHelpVersionAndUnknownOptionsAndLetsTheRestGoOn)
{
    // Each line of this text becomes a usage line of its own with the tool's name in front. The
    // number beside an option is how many values it takes, and true makes the value optional.
    const CommandLine tool("tool", "<in> [--seed N] [--probe [filter]] [--three a b c] [--save]\nplan <file>",
        { { "--seed", 1 }, { "--probe", 1, true }, { "--three", 3 }, { "--save" } });
    const Strings usage { "usage: tool <in> [--seed N] [--probe [filter]] [--three a b c] [--save]", "usage: tool plan <file>" };
    Strings unknown { "tool: unknown option --bogus" };
    unknown.insert(unknown.end(), usage.begin(), usage.end());
    const std::string version = "tool " + std::string(CommandLine::version());
    struct Case {
        Strings arguments;
        std::optional<int> status;
        Strings lines;
    } cases[] = {
        { { "tool" }, std::nullopt, {} },
        { { "tool", "in.png", "--seed", "7", "--save" }, std::nullopt, {} },
        { { "tool", "--help" }, 0, usage },
        { { "tool", "in.png", "--version" }, 0, { version } },
        { { "tool", "--bogus" }, 2, unknown },
        { { "tool", "-x" }, 2, { "tool: unknown option -x", usage[0], usage[1] } },
        // The first met decides.
        { { "tool", "--bogus", "--help" }, 2, unknown },
        { { "tool", "--version", "--bogus" }, 0, { version } },
        // An option's values are its own, even when they look like options.
        { { "tool", "--seed", "--help" }, std::nullopt, {} },
        { { "tool", "--three", "--bogus", "-1", "--x", "--save" }, std::nullopt, {} },
        { { "tool", "--seed" }, std::nullopt, {} },
        // An optional value is taken only when it is no option.
        { { "tool", "--probe", "village" }, std::nullopt, {} },
        { { "tool", "--probe", "--bogus" }, 2, unknown },
        // Standard input, negative numbers and argument 0 are no options.
        { { "--bogus", "-", "-3", "-0.5", "-.5" }, std::nullopt, {} },
    };
    for (const Case& c : cases) {
        Answered answered = answer(tool, c.arguments);
        EXPECT_EQ(answered.status, c.status) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(answered.lines, c.lines) << ::testing::PrintToString(c.arguments);
    }
}

TEST(CommandLine, VersionIsTheBuildsOwn)
{
    EXPECT_FALSE(CommandLine::version().empty());
    EXPECT_EQ(CommandLine::version().find_first_not_of("0123456789."), std::string_view::npos);
}
