/*
 * Checks how an avatar manifest is read from JSON, validated and written back. Decoding comes
 * first and stops with one message that names the bad key. Validation then runs on the decoded
 * value and returns its problems as a list, empty when the manifest is usable. The table tests
 * start from one good manifest, change a part of it and compare the complete result, so both the
 * wording and the order of messages are fixed here. The last test covers the contact frame used
 * for an action when none is given.
 */
#include "core/SideView/AvatarManifest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace dioravel {
namespace {

using nlohmann::json;

// A usable manifest; cases change one part of it.
json validManifest()
{
    // Each animation in allAvatarAnims needs an entry, or validation would report it missing and
    // spoil every case built on this manifest.
    json anims;
    for (auto anim : allAvatarAnims)
        anims[std::string(name(anim))] = { { "row", 0 }, { "frames", 2 } };
    return { { "id", "fox-01" }, { "sheet", "sheet.png" }, { "cell", { 64, 80 } }, { "feet", { 32, 76 } }, { "anims", anims } };
}

std::vector<std::string> problemsOf(const json& manifest)
{
    // Goes through text, as a real manifest does, so a change that breaks decoding fails here
    // before validation is reached.
    auto decoded = AvatarManifest::decode(manifest.dump());
    EXPECT_TRUE(decoded) << (decoded ? "" : decoded.error().message);
    return decoded ? decoded->validate() : std::vector<std::string> { "<not decoded>" };
}

TEST(AvatarManifest, ValidationProblems)
{
    struct Case {
        const char* name;
        std::function<void(json&)> change;
        std::vector<std::string> problems;
    };
    // The order of problems is part of the contract: the cell comes first, then missing animations
    // in a set order, with idle before walk. A bad cell suppresses the feet check, since there is
    // no usable cell to measure against. Limits are inclusive: 16 and 256 pass for a side, and
    // feet at 64, 80 pass in a 64x80 cell.
    const std::vector<Case> cases {
        { "usable", [](json&) {}, {} },
        { "cell too small hides the feet check", [](json& m) { m["cell"] = { 8, 80 }; m["feet"] = { -5, 900 }; },
            { "cell is [8, 80], must be [w, h] with each side 16 to 256" } },
        { "cell at the limits", [](json& m) { m["cell"] = { 256, 16 }; m["feet"] = { 0, 0 }; }, {} },
        { "cell too wide", [](json& m) { m["cell"] = { 257, 16 }; }, { "cell is [257, 16], must be [w, h] with each side 16 to 256" } },
        { "cell of one entry", [](json& m) { m["cell"] = { 64 }; }, { "cell is [64], must be [w, h] with each side 16 to 256" } },
        { "zero cell", [](json& m) { m["cell"] = { 0, 0 }; }, { "cell is [0, 0], must be [w, h] with each side 16 to 256" } },
        { "feet on the cell's far edges", [](json& m) { m["feet"] = { 64, 80 }; }, {} },
        { "feet outside", [](json& m) { m["feet"] = { -1, 76 }; }, { "feet is [-1, 76], must be [x, y] inside the 64x80 cell" } },
        { "climb missing is last", [](json& m) { m["anims"].erase("climb"); m["cell"] = { 1, 1 }; },
            { "cell is [1, 1], must be [w, h] with each side 16 to 256", "missing animation \"climb\"" } },
        { "idle before walk", [](json& m) { m["anims"].erase("walk"); m["anims"].erase("idle"); },
            { "missing animation \"idle\"", "missing animation \"walk\"" } },
        { "jump without frames or row", [](json& m) { m["anims"]["jump"] = { { "frames", 0 } }; },
            { "\"jump\" has no frames", "\"jump\" needs \"row\" or \"rows\": {\"east\": n}" } },
        { "negative frames", [](json& m) { m["anims"]["walk"]["frames"] = -3; }, { "\"walk\" has no frames" } },
        { "rows east wins over row", [](json& m) { m["anims"]["run"] = { { "frames", 1 }, { "row", 2 }, { "rows", { { "east", -1 } } } }; },
            { "\"run\" has a negative row" } },
        { "south alone is no east row", [](json& m) { m["anims"]["sit"] = { { "frames", 1 }, { "rows", { { "south", 3 } } } }; },
            { "\"sit\" needs \"row\" or \"rows\": {\"east\": n}" } },
        { "fps of zero", [](json& m) { m["anims"]["walk"]["fps"] = 0; }, { "\"walk\" has fps 0, must be above 0" } },
        { "negative fps of an action", [](json& m) { m["anims"]["grab"] = { { "frames", 3 }, { "row", 1 }, { "fps", -2.5 } }; },
            { "\"grab\" has fps -2.5, must be above 0" } },
        { "unknown animation ignored", [](json& m) { m["anims"]["dance"] = { { "frames", 0 }, { "fps", 0 } }; }, {} },
    };
    for (const auto& c : cases) {
        // Built anew for each case, so that one change can't leak into the next.
        auto manifest = validManifest();
        c.change(manifest);
        EXPECT_EQ(problemsOf(manifest), c.problems) << c.name;
    }
}

TEST(AvatarManifest, DecodingNamesTheBadKey)
{
    struct Case {
        const char* name;
        std::function<void(json&)> change;
        std::string message;
    };
    // These fail on presence or type, before any range is validated. A required key set to null
    // counts as missing, and nested keys are given as a dotted path. The huge row is 2^64 - 1, a
    // valid JSON integer but too large for a signed 64-bit value, so it must be refused and not
    // wrap to -1.
    const std::vector<Case> cases {
        { "missing id", [](json& m) { m.erase("id"); }, "\"id\" is missing" },
        { "null sheet", [](json& m) { m["sheet"] = nullptr; }, "\"sheet\" is missing" },
        { "cell of strings", [](json& m) { m["cell"] = { "64", "80" }; }, "\"cell\" is not an integer" },
        { "fractional frames", [](json& m) { m["anims"]["idle"]["frames"] = 1.5; }, "\"anims.idle.frames\" is not an integer" },
        { "anim without frames", [](json& m) { m["anims"]["walk"].erase("frames"); }, "\"anims.walk.frames\" is missing" },
        { "rows of strings", [](json& m) { m["anims"]["walk"]["rows"] = { { "east", "1" } }; }, "\"anims.walk.rows.east\" is not an integer" },
        { "huge row", [](json& m) { m["anims"]["walk"]["row"] = 18446744073709551615ull; }, "\"anims.walk.row\" is not an integer in range" },
    };
    for (const auto& c : cases) {
        auto manifest = validManifest();
        c.change(manifest);
        auto decoded = AvatarManifest::decode(manifest.dump());
        ASSERT_FALSE(decoded) << c.name;
        EXPECT_EQ(decoded.error().message, c.message) << c.name;
    }
    // Text that doesn't parse and JSON that isn't an object must both come back as errors, not as
    // exceptions.
    EXPECT_FALSE(AvatarManifest::decode("{ not json"));
    EXPECT_FALSE(AvatarManifest::decode("[1, 2]"));
}

TEST(AvatarManifest, NullOptionalFieldsCountAsAbsent)
{
    auto manifest = validManifest();
    // Null is accepted here because fps and rows are optional; the same null on a required key
    // such as sheet is an error.
    manifest["anims"]["idle"]["fps"] = nullptr;
    manifest["anims"]["idle"]["rows"] = nullptr;
    auto decoded = AvatarManifest::decode(manifest.dump());
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->anim("idle")->fps);
    EXPECT_FALSE(decoded->anim("idle")->rows);
}

TEST(AvatarManifest, EncodesOnlyPresentFieldsAndRoundTrips)
{
    auto placeholder = AvatarManifest::placeholder("placeholder");
    EXPECT_TRUE(placeholder.validate().empty());
    auto encoded = json::parse(placeholder.encode());
    for (auto anim : allAvatarAnims) {
        const auto& entry = encoded["anims"][std::string(name(anim))];
        EXPECT_TRUE(entry.contains("row") && entry.contains("frames") && entry.contains("fps"));
        // Absent optional fields must be left out altogether, not written as null.
        EXPECT_FALSE(entry.contains("rows") || entry.contains("contact"));
    }
    EXPECT_EQ(encoded["anims"]["climb"]["row"], 5);
    EXPECT_EQ(encoded["anims"]["walk"]["frames"], 8);
    EXPECT_EQ(encoded["anims"]["run"]["fps"], 14.0);

    // The entry holds row 3 and 2 frames, with its three optional fields empty. Comparing the
    // whole object below proves that no further key is written.
    AvatarManifest bare { "a", "s.png", { 16, 16 }, { 0, 0 }, { { "idle", { 3, 2, std::nullopt, std::nullopt, std::nullopt } } } };
    auto bareJson = json::parse(bare.encode());
    EXPECT_EQ(bareJson["anims"]["idle"], (json { { "frames", 2 }, { "row", 3 } }));

    // Relies on equality of whole manifests, so a field lost in either direction shows up here.
    auto decoded = AvatarManifest::decode(placeholder.encode());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, placeholder);
}

TEST(AvatarAction, DefaultContactFrames)
{
    struct Case {
        int frames;
        int grab;
        int carry;
        int drop;
    };
    // Grab touches late in the clip and drop early: 5 frames give 3 and 1, 10 frames give 6 and 3.
    // Carry stays at 0. With one frame or none each result is 0, so a short clip never yields an
    // index past its end or below zero.
    for (auto c : { Case { 5, 3, 0, 1 }, Case { 1, 0, 0, 0 }, Case { 2, 1, 0, 0 }, Case { 0, 0, 0, 0 }, Case { 10, 6, 0, 3 } }) {
        EXPECT_EQ(defaultContact(AvatarAction::grab, c.frames), c.grab) << c.frames;
        EXPECT_EQ(defaultContact(AvatarAction::carry, c.frames), c.carry) << c.frames;
        EXPECT_EQ(defaultContact(AvatarAction::drop, c.frames), c.drop) << c.frames;
    }
}

}
}
