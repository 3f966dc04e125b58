/*
 * Covers the storage of made worlds and their listing as themes. A world is saved as one JSON file
 * named after its id; a listing reads the folder, leaves out what it cannot use, sorts by made
 * time and is cached until a save or a remove. Tests therefore write files directly to get content
 * that saving would not produce, and open a second WorldFolder on the same path to read past the
 * cache. Most use a temporary folder of their own, while the theme test works on the process-wide
 * library and has to clean up after itself.
 */
#include "core/HalfWorld/Foundation/WorldLibrary.h"
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Foundation/WorldFolder.h"
#include "platform/files/Files.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TempFolderEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

using namespace dioravel;
namespace fs = std::filesystem;

namespace {

// The process-wide library reads HAVRELLE_WORLDS2D once; point it at a folder of this run first.
const auto* const libraryEnvironment = ::testing::AddGlobalTestEnvironment(new test::TempFolderEnvironment("HAVRELLE_WORLDS2D"));

// The seed lies above the largest signed 64-bit number, so a round trip through a signed or
// floating type would change it. The id goes into the name too, which keeps worlds with ids of
// equal length equal in file size.
WorldSpec madeWorld(const std::string& id)
{
    WorldSpec spec = WorldSpec::village();
    spec.id = id;
    spec.name = "World " + id;
    spec.layout = WorldSpec::Layout::generated;
    spec.seed = 12345678901234567890u;
    return spec;
}

// Made times the test sets, by file name; a file it names not is the oldest.
struct SetTimes {
    std::map<std::string, std::int64_t> byName;

    // The reader holds a pointer to this object, which must outlive the folders using it. In
    // return, times changed later are seen by the next listing.
    WorldFolder::FileTime reader() const
    {
        return [this](const fs::path& file) {
            auto found = byName.find(file.filename().string());
            return found == byName.end() ? 0 : found->second;
        };
    }
};

std::vector<std::string> ids(const std::vector<WorldSpec>& specs)
{
    std::vector<std::string> list;
    for (const WorldSpec& spec : specs)
        list.push_back(spec.id);
    return list;
}

// Needs ordered_json, which keeps the order of the file; plain json sorts its keys by itself and
// would hide a wrong order. Arrays and nested objects are checked as well.
bool keysSorted(const nlohmann::ordered_json& json)
{
    if (json.is_array())
        return std::all_of(json.begin(), json.end(), keysSorted);
    if (!json.is_object())
        return true;
    std::string previous;
    for (auto& [key, value] : json.items()) {
        if (key < previous || !keysSorted(value))
            return false;
        previous = key;
    }
    return true;
}

}

TEST(WorldFolder, ListsGeneratedWorldsOldestFirst)
{
    test::TempFolder temporary;
    // Made in this order, which is not the order of their names.
    SetTimes times { { { "zeta.json", 1 }, { "alpha.json", 2 }, { "mid.json", 3 } } };
    // Made times are handed in, because files written within one test may get equal or
    // unpredictable times from the file system.
    WorldFolder folder(temporary / "listing", {}, times.reader());
    EXPECT_TRUE(folder.saved().empty()); // no folder on disk yet

    for (const char* id : { "alpha", "zeta", "mid" })
        ASSERT_TRUE(folder.save(madeWorld(id)).ok());
    // From here on come entries that must not be listed: cut-off JSON, a world of another layout,
    // an upper-case extension, another extension and a subfolder.
    ASSERT_TRUE(Files::writeAtomically(folder.path() / "broken.json", "{ \"id\": ").ok());
    WorldSpec village = madeWorld("old-village");
    village.layout = WorldSpec::Layout::village;
    ASSERT_TRUE(Files::writeAtomically(folder.path() / "old-village.json", WorldFolder::encode(village)).ok());
    ASSERT_TRUE(Files::writeAtomically(folder.path() / "shouting.JSON", WorldFolder::encode(madeWorld("shouting"))).ok());
    ASSERT_TRUE(Files::writeAtomically(folder.path() / "notes.txt", WorldFolder::encode(madeWorld("notes"))).ok());
    fs::create_directories(folder.path() / "previews");

    WorldFolder reread(folder.path(), {}, times.reader());
    EXPECT_EQ(ids(reread.saved()), (std::vector<std::string> { "zeta", "alpha", "mid" }));
    // Zeta moves from oldest to newest. A new WorldFolder is needed, since the one above has
    // already cached its list.
    times.byName["zeta.json"] = 4;
    WorldFolder later(folder.path(), {}, times.reader());
    EXPECT_EQ(ids(later.saved()), (std::vector<std::string> { "alpha", "mid", "zeta" }));
    times.byName = {};
    WorldFolder tied(folder.path(), {}, times.reader());
    EXPECT_EQ(ids(tied.saved()), (std::vector<std::string> { "alpha", "mid", "zeta" })) << "equal times keep name order";
    // The earlier folder still answers from its cache, so zeta is first there although the times
    // have changed since. The whole spec is compared, not just its id.
    EXPECT_EQ(reread.saved()[0], madeWorld("zeta"));
}

TEST(WorldFolder, CachesUntilSaveOrRemove)
{
    test::TempFolder temporary;
    // The file added by hand has a time between the two saved ones, so it must turn up in the
    // middle once it is seen.
    SetTimes times { { { "first.json", 1 }, { "sneaky.json", 2 }, { "second.json", 3 } } };
    WorldFolder folder(temporary / "cache", {}, times.reader());
    ASSERT_TRUE(folder.save(madeWorld("first")).ok());
    EXPECT_EQ(folder.saved().size(), 1u);
    // Files added behind the library's back are not seen while the cache holds.
    ASSERT_TRUE(Files::writeAtomically(folder.path() / "sneaky.json", WorldFolder::encode(madeWorld("sneaky"))).ok());
    EXPECT_EQ(folder.saved().size(), 1u);
    // Saving drops the cached list, so the next listing reads the folder again and finds the added
    // file along with the new one.
    ASSERT_TRUE(folder.save(madeWorld("second")).ok());
    EXPECT_EQ(ids(folder.saved()), (std::vector<std::string> { "first", "sneaky", "second" }));
    // Removing an id without a file is harmless.
    folder.remove("no-such-world");
    EXPECT_EQ(folder.saved().size(), 3u);
    folder.remove("sneaky");
    EXPECT_EQ(ids(folder.saved()), (std::vector<std::string> { "first", "second" }));
}

TEST(WorldFolder, SavedFileIsSortedPrettyJson)
{
    test::TempFolder temporary;
    WorldFolder folder(temporary / "format");
    WorldSpec spec = madeWorld("pretty");
    LayoutPlan plan;
    plan.grid = { std::string(24, '.') };
    plan.customs = { { "Old Mill", "a mill", 3, 4, "large", std::nullopt } };
    spec.plan = plan;
    // The byte FF cannot occur in UTF-8, so this name cannot be written to JSON as it stands.
    spec.name = "Bad \xFF byte";
    ASSERT_TRUE(folder.save(spec).ok());
    Result<std::string> text = Files::readWhole(folder.path() / "pretty.json");
    ASSERT_TRUE(text.ok());
    // The line breaks and the two spaces are part of the match, which pins the indentation of the
    // file.
    EXPECT_NE(text->find("\n  \"bushCount\": 4,\n"), std::string::npos);
    // The seed must appear digit for digit as an unsigned number.
    EXPECT_NE(text->find("\"seed\": 12345678901234567890"), std::string::npos);
    EXPECT_EQ(text->find("\"fog\""), std::string::npos);
    nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(*text);
    EXPECT_TRUE(keysSorted(ordered));
    Result<WorldSpec> read = WorldSpec::fromJson(nlohmann::json::parse(*text));
    ASSERT_TRUE(read.ok());
    spec.name = "Bad \xEF\xBF\xBD byte"; // malformed UTF-8 is replaced, not thrown over
    EXPECT_EQ(*read, spec);
}

TEST(WorldFolder, RefusesIdsOutsideTheFolder)
{
    test::TempFolder temporary;
    // The worlds folder sits one level down, so the id "../precious" would lead exactly to the
    // file written here.
    fs::path root = temporary / "guard";
    WorldFolder folder(root / "worlds");
    fs::create_directories(root);
    ASSERT_TRUE(Files::writeAtomically(root / "precious.json", "keep").ok());

    test::CapturedLog log;
    // The explicit length keeps the zero byte and the x after it; read as a C string the id would
    // end at "nul" and look harmless.
    const std::vector<std::string> unsafeIds { "../precious", "a/b", ".hidden", "", "..", std::string("nul\0x", 5) };
    for (const std::string& unsafe : unsafeIds) {
        EXPECT_FALSE(WorldFolder::isSafeId(unsafe)) << unsafe;
        EXPECT_FALSE(folder.save(madeWorld(unsafe)).ok()) << unsafe;
        // The return value of save covers writing; this call must not delete the file outside the
        // folder, which is checked after the loop.
        folder.remove(unsafe);
    }
    EXPECT_TRUE(fs::exists(root / "precious.json"));
    // A refused save stops before it creates the folder.
    EXPECT_FALSE(fs::exists(root / "worlds"));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.front().rfind("world library: refused to save", 0), 0u) << log.lines.front();
    // Dots within an id are fine; a leading one is what gets refused.
    EXPECT_TRUE(WorldFolder::isSafeId("frost-harbour.v2"));
}

TEST(Theme, ListingAndLookup)
{
    // This library is shared by the whole process and its path comes from the environment
    // variable, which is set before the tests run.
    EXPECT_EQ(WorldLibrary::folder(), fs::path(std::getenv("HAVRELLE_WORLDS2D")));
    std::vector<Theme> initial = Theme::allCases();
    // With nothing saved, just the two built-in worlds are listed, village first.
    ASSERT_EQ(initial.size(), 2u);
    EXPECT_EQ(initial[0].id(), "village");
    EXPECT_EQ(initial[1].id(), "arctic");

    WorldSpec impostor = madeWorld("village");
    impostor.name = "Not the village";
    ASSERT_TRUE(WorldLibrary::save(impostor).ok());
    WorldSpec older = madeWorld("twin");
    older.name = "Older twin";
    ASSERT_TRUE(WorldLibrary::save(older).ok());
    WorldSpec younger = madeWorld("twin");
    younger.name = "Younger twin";
    // A file is named after its id, so saving the younger twin would overwrite the older. It is
    // written under another name to get two files with one id.
    ASSERT_TRUE(Files::writeAtomically(WorldLibrary::folder() / "twin-copy.json", WorldFolder::encode(younger)).ok());
    WorldLibrary::remove("nothing"); // empties the cache

    // After the built-ins come the made worlds in the library's order (WorldFolder's tests hold that
    // order), an impostor of a built-in id among them; a lookup finds the built-in first, and of
    // an id made twice the world listed first.
    std::vector<Theme> all = Theme::allCases();
    ASSERT_EQ(all.size(), 5u);
    const std::vector<WorldSpec>& made = WorldLibrary::saved();
    ASSERT_EQ(made.size(), 3u);
    for (std::size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(all[2 + i].spec, made[i]);
    EXPECT_TRUE(std::any_of(made.begin(), made.end(), [](const WorldSpec& spec) { return spec.name == "Not the village"; }));
    EXPECT_EQ(Theme::fromRawValue("village")->spec.name, "Village");
    // The twins' real file times decide which comes first, so the test asks the list instead of
    // assuming an order.
    auto firstTwin = std::find_if(made.begin(), made.end(), [](const WorldSpec& spec) { return spec.id == "twin"; });
    ASSERT_NE(firstTwin, made.end());
    EXPECT_EQ(Theme::fromRawValue("twin")->spec.name, firstTwin->name);
    EXPECT_FALSE(Theme::fromRawValue("Village"));
    // Themes are equal by id, even though the names differ here, and equal themes must hash alike
    // to work as keys.
    EXPECT_EQ(Theme { older }, Theme { younger });
    EXPECT_EQ(std::hash<Theme> {}(Theme { older }), std::hash<Theme> {}(Theme { younger }));

    WorldLibrary::remove("village");
    WorldLibrary::remove("twin");
    // Removing by id does not reach this file, whose name differs from its id. It is deleted
    // directly, and the remove after it drops the cached list so that the final count is read
    // afresh.
    fs::remove(WorldLibrary::folder() / "twin-copy.json");
    WorldLibrary::remove("nothing");
    EXPECT_EQ(Theme::allCases().size(), 2u);
}

// A made world whose palette colour is a 100,000-deep array once overflowed the stack on every start.
TEST(WorldFolder, DeeplyNestedFilesAreSkippedWithAMessage)
{
    test::TempFolder temporary;
    WorldFolder folder(temporary / "deep");
    ASSERT_TRUE(folder.save(madeWorld("kept")).ok());
    std::string text = WorldFolder::encode(madeWorld("deep"));
    // Finds the first colour value in the encoded text, by its opening quote and hash sign.
    std::size_t colour = text.find("\"#");
    ASSERT_NE(colour, std::string::npos);
    // Nine characters are one quoted "#rrggbb" value. Replacing it whole with balanced brackets
    // keeps the text well-formed JSON, so depth is the one thing wrong with it.
    text.replace(colour, 9, std::string(100000, '[') + std::string(100000, ']'));
    ASSERT_TRUE(Files::writeAtomically(folder.path() / "deep.json", text).ok());

    test::CapturedLog log;
    // The log is captured before this folder is read, so the skip message lands in it; the good
    // world beside the deep one must still be listed.
    WorldFolder reread(folder.path());
    EXPECT_EQ(ids(reread.saved()), std::vector<std::string> { "kept" });
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.lines[0].starts_with("world library: skipped " + (folder.path() / "deep.json").string() + ": nested deeper than 128 levels at line "))
        << log.lines[0];
}

// A world written by hand without one of its required keys is skipped with the key named, not
// passed over in silence; a world of another layout is left out without a word.
TEST(WorldFolder, SpecsThatDoNotDecodeAreSkippedWithAMessage)
{
    test::TempFolder temporary;
    WorldFolder folder(temporary / "hand");
    ASSERT_TRUE(folder.save(madeWorld("kept")).ok());
    nlohmann::json broken = nlohmann::json::parse(WorldFolder::encode(madeWorld("broken")));
    // Without its seed the file is still valid JSON but no longer a complete world, so it fails at
    // decoding and not at parsing.
    broken.erase("seed");
    ASSERT_TRUE(Files::writeAtomically(folder.path() / "broken.json", broken.dump()).ok());
    WorldSpec village = madeWorld("village");
    village.layout = WorldSpec::Layout::village;
    // Saving another layout succeeds; it is the listing that leaves it out. The single log line
    // expected below therefore belongs to the broken file.
    ASSERT_TRUE(folder.save(village).ok());

    test::CapturedLog log;
    WorldFolder reread(folder.path());
    EXPECT_EQ(ids(reread.saved()), std::vector<std::string> { "kept" });
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.lines[0].starts_with("world library: skipped " + (folder.path() / "broken.json").string() + ": ")) << log.lines[0];
    EXPECT_NE(log.lines[0].find("seed"), std::string::npos) << log.lines[0];
}

// Each file may be large and the folder may hold many: a listing reads within its limits and
// names each file it skips.
TEST(WorldFolder, ListingReadsWithinItsLimitsAndNamesWhatItSkips)
{
    test::TempFolder temporary;
    const fs::path path = temporary / "bounded";
    WorldFolder writer(path);
    for (const char* id : { "a", "c", "d", "e" })
        ASSERT_TRUE(writer.save(madeWorld(id)).ok());
    // Ids of one letter make these four files equally large, so the limits below can be given in
    // multiples of one size.
    const std::uintmax_t one = fs::file_size(path / "a.json");
    WorldSpec big = madeWorld("b");
    // The prompt adds as many characters as a whole plain file holds, which puts this file well
    // above the limit of one + 8 bytes.
    big.prompt = std::string(one, 'x');
    ASSERT_TRUE(writer.save(big).ok());

    auto skipped = [&](const char* file) { return "world library: skipped " + (path / file).string(); };
    // The limits are, in order, bytes per file, bytes in total and number of files.
    struct Case {
        WorldFolder::Limits limits;
        std::vector<std::string> ids;
        std::vector<std::string> lines; // the start of each
    } cases[] = {
        { { one + 8, 2 * one + 16, 100 }, { "a", "c" },
            { skipped("b.json") + ": cannot read " + (path / "b.json").string() + ": larger than " + std::to_string(one + 8) + " bytes",
                skipped("d.json") + " and 1 files after it: the folder's made worlds may hold at most 100 files and " + std::to_string(2 * one + 16) + " bytes" } },
        { { 4 * one, 100 * one, 2 }, { "a", "b" }, { skipped("c.json") + " and 2 files after it" } },
        { {}, { "a", "c", "d", "e", "b" }, {} },
    };
    // In the first case a is read, b is too large and is skipped without using up the total, and c
    // brings it to 2 * one. With d it would be 3 * one, above 2 * one + 16, so reading stops there
    // and one line names d and counts e. In the second case the sizes fit but two files are the
    // limit, so c is named with two after it. The default limits take all five without a message.
    for (const Case& c : cases) {
        test::CapturedLog log;
        WorldFolder folder(path, c.limits);
        std::vector<std::string> listed = ids(folder.saved());
        // Real file times set the listed order here, so both sides are sorted and just the choice
        // of worlds is compared.
        std::sort(listed.begin(), listed.end());
        std::vector<std::string> wanted = c.ids;
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(listed, wanted);
        ASSERT_EQ(log.lines.size(), c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_TRUE(log.lines[i].starts_with(c.lines[i])) << log.lines[i];
    }
}
