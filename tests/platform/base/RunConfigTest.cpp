/*
 * Tests how settings are read from environment variables, and that the README and the list of
 * variables agree. Most tests set or unset variables for their own scope, then compare fields of
 * the current configuration. That configuration is kept once read, so a change to the environment
 * counts only after a reload.
 */
#include "platform/base/RunConfig.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace dioravel {
namespace {

std::set<std::string> programNames(const std::string& text)
{
    std::set<std::string> names;
    // The last character must be a letter or digit, so an underscore at the end is left out:
    // "HAVRELLE_VOICE_" gives "HAVRELLE_VOICE", and a bare "HAVRELLE_" gives nothing.
    static const std::regex name("HAVRELLE_[A-Z0-9_]*[A-Z0-9]");
    for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it)
        names.insert(it->str());
    return names;
}

TEST(RunConfigTest, TheReadmeNamesEveryVariableOfTheListAndNoOther)
{
    std::ifstream in(std::string(DIORAVEL_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(in);
    std::stringstream readme;
    readme << in.rdbuf();
    std::set<std::string> listed;
    for (const RunVariable& variable : runVariables) {
        EXPECT_TRUE(listed.insert(std::string(variable.name)).second) << variable.name << " is listed twice";
        EXPECT_FALSE(variable.meaning.empty()) << variable.name;
        // The pattern cannot find names without the prefix, so these are looked up one by one, in
        // backquotes. The README may name further ones of that kind.
        if (!variable.name.starts_with("HAVRELLE_")) {
            EXPECT_NE(readme.str().find("`" + std::string(variable.name) + "`"), std::string::npos) << variable.name;
        }
    }
    std::set<std::string> ownListed = programNames(readme.str());
    std::set<std::string> ownInList;
    for (const std::string& name : listed)
        if (name.starts_with("HAVRELLE_"))
            ownInList.insert(name);
    // Equal sets cover both directions: a variable missing from the README fails, and so does one
    // the README names but the list lacks.
    EXPECT_EQ(ownListed, ownInList);
}

TEST(RunConfigTest, FlagsCountWhenSetEvenEmptyAndTextsKeepTheirValue)
{
    // An empty text still sets the variable, while nullptr leaves it unset.
    test::ScopedEnv timing("HAVRELLE_TIMING", "");
    test::ScopedEnv strict("HAVRELLE_STRICT", nullptr);
    test::ScopedEnv worlds("HAVRELLE_WORLDS2D", "");
    test::ScopedEnv model("HAVRELLE_VOICE_MODEL", " tiny ");
    test::ScopedEnv library("HAVRELLE_LIBRARY", nullptr);
    const RunConfig& config = RunConfig::current();
    EXPECT_TRUE(config.timing);
    EXPECT_FALSE(config.strict);
    EXPECT_EQ(config.worlds2d, std::optional<std::string>(""));
    EXPECT_EQ(config.voiceModel, std::optional<std::string>(" tiny "));
    EXPECT_EQ(config.library, std::nullopt);
}

TEST(RunConfigTest, SwitchesWithOneMeaningfulValue)
{
    struct Case {
        const char* name;
        const char* value;
        bool RunConfig::*field;
        bool expected;
    };
    // Only the exact text counts: "1" for followCamera and "0" for soundtrackOff. Anything else,
    // empty and unset included, leaves the field false.
    const Case cases[] {
        { "HAVRELLE_FOLLOW_CAMERA", "1", &RunConfig::followCamera, true },
        { "HAVRELLE_FOLLOW_CAMERA", "yes", &RunConfig::followCamera, false },
        { "HAVRELLE_FOLLOW_CAMERA", nullptr, &RunConfig::followCamera, false },
        { "HAVRELLE_SOUNDTRACK", "0", &RunConfig::soundtrackOff, true },
        { "HAVRELLE_SOUNDTRACK", "", &RunConfig::soundtrackOff, false },
        { "HAVRELLE_SOUNDTRACK", "1", &RunConfig::soundtrackOff, false },
    };
    for (const Case& c : cases) {
        // The next line sees each new value only if ScopedEnv also has the configuration read
        // again.
        test::ScopedEnv variable(c.name, c.value);
        EXPECT_EQ(RunConfig::current().*c.field, c.expected) << c.name << "=" << (c.value ? c.value : "(unset)");
    }
}

TEST(RunConfigTest, ServiceKeysByNameAndNoneForAnotherName)
{
    test::ScopedEnv anthropic("ANTHROPIC_API_KEY", "sk-a");
    test::ScopedEnv gemini("GEMINI_API_KEY", nullptr);
    // This variable is set, yet its key is not given out: the name asked for must be one the
    // configuration knows.
    test::ScopedEnv other("OTHER_API_KEY", "sk-o");
    const RunConfig& config = RunConfig::current();
    EXPECT_EQ(config.apiKey("ANTHROPIC_API_KEY"), std::optional<std::string>("sk-a"));
    EXPECT_EQ(config.apiKey("GEMINI_API_KEY"), std::nullopt);
    EXPECT_EQ(config.apiKey("OTHER_API_KEY"), std::nullopt);
}

TEST(RunConfigTest, KeepsWhatItReadUntilReadAgain)
{
    test::ScopedEnv offline("HAVRELLE_OFFLINE", nullptr);
    ASSERT_FALSE(RunConfig::current().offline);
    ::setenv("HAVRELLE_OFFLINE", "1", 1);
    // Plain setenv was used above because it changes the environment without a reload, so the old
    // value must still show here.
    EXPECT_FALSE(RunConfig::current().offline);
    RunConfig::reload();
    EXPECT_TRUE(RunConfig::current().offline);
}

}
}
