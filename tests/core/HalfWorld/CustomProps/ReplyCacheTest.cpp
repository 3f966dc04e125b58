/*
 * The tests pin the on-disk contract of the reply cache: how a request becomes a key, how a
 * failure reads as text, and how a reply survives a write and a read. A description first goes
 * through sized, and the text that comes back is what cacheKey hashes together with palette, model
 * and representation. The storage tests work on real files in temporary folders, so each starts
 * with nothing cached.
 */
#include "core/HalfWorld/CustomProps/ReplyCache.h"

#include "core/HalfWorld/Foundation/Palette.h"
#include "platform/files/Files.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

using CustomProps::Failure;
using CustomProps::Model;
using CustomProps::Representation;

// The expected keys are fixed literals, 24 hex digits long. A change to the normalising, the
// hashed fields or their order fails here, and would also leave replies stored under earlier keys
// unfound.
TEST(ReplyCache, KeyHashesTheNormalisedRequest)
{
    Palette seaThrough;
    seaThrough.sea.a = 128; // a translucent colour carries its alpha digits
    struct Case {
        std::string description;
        std::optional<CustomProps::Target> target;
        Model model;
        Representation representation;
        Palette palette;
        std::string key;
    };
    // The second row has no target, so its sized text gets no " @WxH" suffix, and its tabs, blanks
    // and newline at the ends go through sized as well.
    const std::vector<Case> cases {
        { "Red Mailbox", CustomProps::Target { 32, 40 }, Model::sonnet, Representation::shapes, Palette {}, "c0f52e0948ce981d0c3f8c54" },
        { " \tred mailbox\n", std::nullopt, Model::haiku, Representation::twoStage, seaThrough, "f43dba9cd4e2028e8c5727d2" },
    };
    for (const Case& c : cases) {
        std::string sized = CustomProps::sized(c.description, c.target);
        EXPECT_EQ(CustomProps::cacheKey(sized, c.palette, c.model, c.representation), c.key) << c.description;
    }
    EXPECT_EQ(CustomProps::sized("red mailbox", CustomProps::Target { 32, 40 }), "red mailbox @32x40");
    Palette plain;
    // These pairs differ in a single input each, first the model and then the representation, so
    // neither can drop out of the key unnoticed.
    EXPECT_NE(CustomProps::cacheKey("well", plain, Model::sonnet, Representation::grid), CustomProps::cacheKey("well", plain, Model::opus, Representation::grid));
    EXPECT_NE(CustomProps::cacheKey("well", plain, Model::sonnet, Representation::grid), CustomProps::cacheKey("well", plain, Model::sonnet, Representation::shapes));
}

TEST(ReplyCache, FailureTexts)
{
    std::string longBody(500, 'x');
    // Three bytes replace three, so the body stays 500 bytes long. The 201 bytes expected below
    // are é (2), z (1) and 198 x, which is 200 characters: the cut counts characters and never
    // splits one.
    longBody.replace(0, 3, "\xC3\xA9z"); // a two-byte character counts as one
    const std::vector<std::pair<Failure, std::string>> cases {
        { Failure { Failure::Http { 500, longBody } }, "HTTP 500: " + longBody.substr(0, 201) },
        { Failure { Failure::Http { 429, "slow down" } }, "HTTP 429: slow down" },
        { Failure { Failure::NoKey {} }, "no Anthropic key" },
        { Failure { Failure::Timeout {} }, "timed out" },
        { Failure { Failure::Empty {} }, "nothing drawable in the response" },
    };
    for (const auto& [failure, text] : cases)
        EXPECT_EQ(failure.description(), text);
}

TEST(ReplyCache, WritesWholeRepliesAndReadsThemBack)
{
    test::TempFolder temp;
    std::filesystem::path folder = temp / "made" / "on" / "demand";
    // Neither the folder nor the file exists yet, and a read reports that as no reply.
    EXPECT_FALSE(CustomProps::ReplyCache::read(folder, "abc"));
    CustomProps::ReplyCache::write(folder, "abc", "size 32 32\nrect 1 1 4 4 wood\n");
    EXPECT_EQ(CustomProps::ReplyCache::read(folder, "abc"), "size 32 32\nrect 1 1 4 4 wood\n");
    // A second write under the same key replaces the first reply whole.
    CustomProps::ReplyCache::write(folder, "abc", "dot 1 1 red\n");
    EXPECT_EQ(CustomProps::ReplyCache::read(folder, "abc"), "dot 1 1 red\n");

    // A reply the readers would refuse is never written.
    CustomProps::ReplyCache::write(folder, "big", std::string(CustomProps::ReplyCache::maxBytes + 1, 'a'));
    EXPECT_FALSE(std::filesystem::exists(CustomProps::ReplyCache::file(folder, "big")));

    // A folder that cannot be made costs the write, nothing else.
    (void)Files::writeAtomically(temp / "plain", "a file");
    // "plain" is a regular file, so no folder can be made there and the write must return without
    // throwing.
    CustomProps::ReplyCache::write(temp / "plain", "abc", "dot 1 1 red\n");
    EXPECT_FALSE(CustomProps::ReplyCache::read(temp / "plain", "abc"));
}

TEST(ReplyCache, BrokenFilesAreMovedAsideAndNamed)
{
    const std::vector<std::pair<std::string, std::string>> cases {
        { std::string(CustomProps::ReplyCache::maxBytes + 1, 'a'), "larger than" },
        { "dot 1 1 \xFF\xFE red\n", "not UTF-8" },
    };
    for (const auto& [bytes, fault] : cases) {
        // A fresh folder for each case keeps the listing below down to what this case left behind.
        test::TempFolder temp;
        std::filesystem::path file = CustomProps::ReplyCache::file(temp.path(), "k");
        ASSERT_TRUE(Files::writeAtomically(file, bytes));
        test::CapturedLog log;
        EXPECT_FALSE(CustomProps::ReplyCache::read(temp.path(), "k")) << fault;
        // This must hold before lines[0] is read, hence ASSERT and not EXPECT.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(file.string()), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(fault), std::string::npos) << log.lines[0];
        // The broken file is renamed, not deleted, so its bytes can still be looked at and the
        // name k.txt is free for the next write.
        EXPECT_EQ(temp.names(), std::vector<std::string> { "k.txt.corrupt" });
        CustomProps::ReplyCache::write(temp.path(), "k", "dot 1 1 red\n");
        EXPECT_EQ(CustomProps::ReplyCache::read(temp.path(), "k"), "dot 1 1 red\n");
    }
}

}
}
