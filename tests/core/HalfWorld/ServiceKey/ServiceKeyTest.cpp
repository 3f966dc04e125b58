/*
 * Checks which keys count as usable, and where the key and the service address come from. The
 * environment is tried before a key file under the home folder. Scoped variables and a temporary
 * home keep the user's own settings out of the results.
 */
#include "core/HalfWorld/ServiceKey/ServiceKey.h"

#include "platform/files/Files.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

// White space at the ends is trimmed before the check, so a trailing "\r\n" passes while either
// character inside refuses the key.
TEST(ServiceKey, AKeyWithAControlCharacterIsNoKey)
{
    struct Case {
        std::optional<std::string> key;
        std::optional<std::string> usable;
    };
    // The length 5 keeps the text after the NUL; the split literal stops \x7f from taking the 1 as
    // a hex digit.
    const Case cases[] = {
        { std::nullopt, std::nullopt },
        { "sk-1", "sk-1" },
        { "  sk-1 \r\n", "sk-1" },
        { "sk-1\nX-Evil: 1", std::nullopt },
        { "sk-1\rX", std::nullopt },
        { std::string("sk\0-1", 5), std::nullopt },
        { "sk\t1", std::nullopt },
        { "sk\x7f"
          "1",
            std::nullopt },
        { "sk\u00851", std::nullopt },
        { " \n ", std::nullopt },
        { "sk-é", "sk-é" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServiceKey::usable(c.key), c.usable) << c.key.value_or("(none)");
}

TEST(ServiceKey, TheAddressIsANTHROPIC_BASE_URLWhenSet)
{
    const std::pair<const char*, std::string> cases[] {
        { nullptr, "https://api.anthropic.com" },
        { "", "https://api.anthropic.com" },
        { "http://127.0.0.1:8080", "http://127.0.0.1:8080" },
    };
    for (const auto& [set, address] : cases) {
        test::ScopedEnv base("ANTHROPIC_BASE_URL", set);
        EXPECT_EQ(ServiceKey::serviceURL(), address) << (set ? set : "unset");
    }
}

TEST(ServiceKey, DefaultProviderOrder)
{
    // Each step builds on the last: the file stays in place when the variable overrides it, and
    // offline then hides both. File text comes back trimmed, the variable's as it stands.
    test::TempFolder home;
    test::ScopedEnv homeEnv("HOME", home.path().string());
    test::ScopedEnv configHome("XDG_CONFIG_HOME", nullptr);
    test::ScopedEnv offline("HAVRELLE_OFFLINE", nullptr);
    test::ScopedEnv environment("ANTHROPIC_API_KEY", nullptr);
    EXPECT_EQ(ServiceKey::defaultKey(), std::nullopt);
    ASSERT_TRUE(Files::writeAtomically(home / ".config" / "dioravel" / "anthropic_key", "\n  sk-file \n"));
    EXPECT_EQ(ServiceKey::defaultKey(), "sk-file");
    environment.set("");
    EXPECT_EQ(ServiceKey::defaultKey(), "sk-file");
    environment.set(" sk-env ");
    EXPECT_EQ(ServiceKey::defaultKey(), " sk-env ");
    offline.set("");
    EXPECT_EQ(ServiceKey::defaultKey(), std::nullopt);
}

}
}
