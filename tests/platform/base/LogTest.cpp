/*
 * Tests the text that the three ways of logging hand on, the debug switch, and a result that holds
 * either a value or an error.
 */
#include "platform/base/Log.h"
#include "platform/base/Result.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dioravel;

TEST(Log, PrefixesAndDebugMode)
{
    test::CapturedLog captured;
    Log::line("Dioravel running. Ctrl+C to stop.");
    Log::topic("errand", "walking");
    Log::tagged("voice", "heard");
    EXPECT_FALSE(Log::debugEnabled());
    Log::setDebug(true);
    EXPECT_TRUE(Log::debugEnabled());
    // The whole list is compared, so switching debug on must not log a line either.
    EXPECT_EQ(captured.lines, (std::vector<std::string> { "Dioravel running. Ctrl+C to stop.", "errand: walking", "[voice] heard" }));
}

TEST(Result, CarriesValueOrError)
{
    Result<int> good = 4;
    Result<int> bad = Error { "no" };
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*good, 4);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().message, "no");
    // With no value to carry, a result made without arguments means success.
    Result<void> done;
    Result<void> failed = Error { "disk full" };
    EXPECT_TRUE(done.ok());
    EXPECT_EQ(failed.error().message, "disk full");
}
