/*
 * Exercises the store that supplies art for custom props: a placeholder at once, one drawing job
 * per prop, partial and final art for subscribers, and files that a later store reads back.
 * FakeDrawer replaces the hook's draw function and keeps each job with its callbacks until the
 * test answers. Jobs and answers travel through the main queue, so the usual order is prefetch,
 * drain, answer, drain. Building a new store over the same folder plays the part of a later run,
 * since nothing but the files carries over.
 */
#include "core/HalfWorld/Library/CustomPropStore.h"

#include "core/HalfWorld/CustomProps/Fallback.h"
#include "core/HalfWorld/Library/CustomPropHook.h"
#include "core/HalfWorld/Library/PropsFolder.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/core/HalfWorld/Library/TestLibrary.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

namespace fs = std::filesystem;
using Prop = LayoutPlan::CustomProp;

Prop customProp(std::string name, std::string size = "medium", std::optional<int> count = std::nullopt)
{
    Prop p;
    p.name = std::move(name);
    p.size = std::move(size);
    p.count = count;
    return p;
}

// The tests mostly tell drawings apart by canvas width, so give drawings that must not be confused
// different widths.
PropArt painted(int w, int h, RGBA colour = { 200, 60, 40, 255 })
{
    auto canvas = std::make_shared<Canvas>(w, h);
    canvas->rect(0, 0, w, h, colour);
    PropArt art(canvas, w / 2, h - 1, { 0, 0, 4, 2 }, { 4, 2 });
    art.sway = 0;
    return art;
}

// Takes the store's jobs and answers them when the test says so.
struct FakeDrawer {
    struct Call {
        CustomPropHook::Job job;
        CustomPropHook::Partial partial;
        CustomPropHook::Finish finish;
    };
    // In the order the jobs were started. The callbacks stay here after use, so a test can answer
    // late or twice.
    std::vector<Call> calls;

    FakeDrawer()
    {
        // The hook holds a pointer to this object, so the destructor has to take the function out
        // again.
        CustomPropHook::setDraw([this](CustomPropHook::Job job, CustomPropHook::Partial partial, CustomPropHook::Finish finish) {
            calls.push_back({ std::move(job), std::move(partial), std::move(finish) });
        });
    }
    ~FakeDrawer()
    {
        CustomPropHook::setDraw({});
        CustomProps::setFallback({});
    }
};

class CustomPropStoreTest : public ::testing::Test {
protected:
    // Declaration order matters: the store comes after the queue, the folder and the drawer, so it
    // is destroyed before them.
    VirtualClock clock;
    MainQueue queue { clock };
    test::TempFolder folder;
    FakeDrawer drawer;
    // Optional so that a test can emplace a second store; the first is destroyed before the second
    // is built.
    std::optional<CustomPropStore::Store> store { std::in_place, queue, folder.path() };
    Palette palette;

    // The widths of the art a subscriber hears, and whether each was final.
    std::shared_ptr<std::vector<std::pair<int, bool>>> subscribe(std::string_view key)
    {
        // Shared with the callback, which the store may still hold and call after this function
        // has returned.
        auto heard = std::make_shared<std::vector<std::pair<int, bool>>>();
        store->request(key, [heard](const PropArt& art, bool final) { heard->push_back({ art.canvas->width(), final }); });
        return heard;
    }
};

TEST(CustomPropStoreKeys, KeysWordsAndSeeds)
{
    // The name is put in lower case with hyphens between its words, and the "!" at the end leaves
    // no hyphen behind.
    EXPECT_EQ(CustomPropStore::key("harbour-3", customProp("Old Stone Fox!")), "harbour-3|old-stone-fox");
    // Articles, size words such as "great" and "giant", and "old" drop out, and so does the
    // two-letter "Ox". A final "s" is cut unless another "s" stands before it: "Houses" gives
    // "house" and "Bosses" gives "bosse", but "Moss" stays whole.
    const std::vector<std::pair<std::string, std::set<std::string>>> cases {
        { "The Great Glass Houses of Old", { "glass", "house" } },
        { "Two Giant Lions", { "two", "lion" } },
        { "Moss Bosses", { "moss", "bosse" } },
        { "Ox and an Elk", { "elk" } },
        { "a giant old", {} },
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(CustomPropStore::words(name), expected) << name;
    EXPECT_EQ(CustomPropStore::seed(""), 35795);
    // A 0xff byte is negative where char is signed, so the last key checks that such bytes cannot
    // push the seed out of its range.
    for (std::string_view key : { "a", "harbour-3|old-stone-fox", "\xff\xff\xff\xff\xff" }) {
        std::int64_t seed = CustomPropStore::seed(key);
        EXPECT_TRUE(seed >= 0 && seed <= 99990) << key;
    }
}

TEST_F(CustomPropStoreTest, PlaceholdersAtOnceWithoutAJob)
{
    Prop teapot = customProp("Teapot");
    PropArt art = store->art(teapot, "w", { palette, false }, false);
    EXPECT_EQ(art.customKey, "w|teapot");
    EXPECT_TRUE(art.isCustom);
    EXPECT_EQ(*art.canvas, *CustomPropStore::placeholder(teapot, palette).canvas);
    // The last argument asks for the mirrored art, which the key records as a suffix.
    EXPECT_EQ(store->art(teapot, "w", { palette, false }, true).customKey, "w|teapot|flip");
    // Drained so that a job posted for a later turn would be noticed too.
    queue.drain();
    EXPECT_TRUE(drawer.calls.empty());
}

TEST_F(CustomPropStoreTest, OneJobPerKeyWithPartialThenFinalArt)
{
    Prop lamp = customProp("Sea Lamp");
    lamp.description = "a tall lamp";
    store->prefetch(lamp, "w", palette);
    auto first = subscribe("w|sea-lamp");
    // The flipped key belongs to the same prop, so this subscriber shares the one job and hears
    // the same two events.
    auto second = subscribe("w|sea-lamp|flip");
    // Asked again before the first job has reached the drawer: the count below must still be 1.
    store->prefetch(lamp, "w", palette);
    queue.drain();
    ASSERT_EQ(drawer.calls.size(), 1u);
    // The name, then a colon and the description; a prop without a description sends its name
    // alone.
    EXPECT_EQ(drawer.calls[0].job.text, "Sea Lamp: a tall lamp");
    EXPECT_EQ(drawer.calls[0].job.seed, CustomPropStore::seed("w|sea-lamp"));
    EXPECT_EQ(drawer.calls[0].job.target, lamp.artSize());

    std::vector<std::string> partials, arrivals;
    store->onPartial.push_back([&](const std::string& key) { partials.push_back(key); });
    store->onArrive.push_back([&](const std::string& key) { arrivals.push_back(key); });
    drawer.calls[0].partial(painted(3, 3));
    queue.drain();
    EXPECT_EQ(store->art(lamp, "w", { palette, false }, false).canvas->width(), 3); // the partial stands in
    // ready() answers for final art only, although art() already shows the partial.
    EXPECT_FALSE(store->ready("w|sea-lamp"));
    drawer.calls[0].finish(painted(9, 9));
    drawer.calls[0].finish(painted(11, 11)); // a second answer changes nothing
    queue.drain();

    const std::vector<std::pair<int, bool>> expected { { 3, false }, { 9, true } };
    EXPECT_EQ(*first, expected);
    EXPECT_EQ(*second, expected);
    // The listeners get the prop's base key once, however many subscribers and suffixes there are.
    EXPECT_EQ(partials, std::vector<std::string> { "w|sea-lamp" });
    EXPECT_EQ(arrivals, std::vector<std::string> { "w|sea-lamp" });

    // Final art: at once, and never drawn again.
    auto late = subscribe("w|sea-lamp|flip|wade");
    // Heard before request() returns, with no drain. Wading widens the art, here from 9 to 17.
    EXPECT_EQ(*late, (std::vector<std::pair<int, bool>> { { 17, true } }));
    store->prefetch(lamp, "w", palette);
    queue.drain();
    EXPECT_EQ(drawer.calls.size(), 1u);
    // "|wade" before "|flip" names no prop: nothing is ever heard.
    auto nothing = subscribe("w|sea-lamp|wade|flip");
    queue.drain();
    EXPECT_TRUE(nothing->empty());
}

TEST_F(CustomPropStoreTest, FlippedAndWadingArtForSubscribers)
{
    store->prefetch(customProp("Post"), "w", palette);
    queue.drain();
    // A plain rectangle looks the same mirrored. One blue corner pixel and a foot at column 0 make
    // a missing flip show up in both the canvas and footX.
    PropArt asymmetric = painted(4, 3);
    asymmetric.canvas->set(0, 0, { 0, 0, 255, 255 });
    asymmetric.footX = 0;
    drawer.calls[0].finish(asymmetric);
    queue.drain();
    std::optional<PropArt> heard;
    store->request("w|post|flip|wade", [&](const PropArt& art, bool) { heard = art; });
    ASSERT_TRUE(heard);
    // The order follows the suffixes: flipped first, then set in water.
    PropArt expected = CustomPropStore::wading(CustomPropStore::flipped(asymmetric), palette);
    EXPECT_EQ(*heard->canvas, *expected.canvas);
    EXPECT_EQ(heard->footX, expected.footX);
}

TEST_F(CustomPropStoreTest, DrawingsReadBackByANewStore)
{
    Prop fox = customProp("Old Stone Fox");
    store->prefetch(fox, "harbour-3", palette);
    queue.drain();
    PropArt drawing = painted(6, 8);
    drawing.sway = -1; // no sway of its own: the name gives it
    drawer.calls[0].finish(drawing);
    queue.drain();
    EXPECT_TRUE(fs::exists(CustomPropStore::file(folder.path(), "harbour-3|old-stone-fox").replace_extension(".png")));

    store.emplace(queue, folder.path());
    // Nothing was requested from this store, so the art can only come from the files.
    std::optional<PropArt> read = store->ready("harbour-3|old-stone-fox");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read->canvas, *drawing.canvas);
    // Placing the art fills in the missing sway and leaves the pixels as drawn.
    PropArt placed = store->art(fox, "harbour-3", { palette, false }, false);
    EXPECT_EQ(*placed.canvas, *drawing.canvas);
    EXPECT_GE(placed.sway, 0);
    // Art read back counts as final, so no job starts; the one call still listed is the first
    // store's.
    store->prefetch(fox, "harbour-3", palette);
    queue.drain();
    EXPECT_EQ(drawer.calls.size(), 1u);
}

TEST_F(CustomPropStoreTest, SubstitutesWhenNothingIsDrawn)
{
    // No drawer, no fallback: a large prop gets the stub, any other the empty art; nothing is
    // written, so the next run draws again.
    CustomPropHook::setDraw({});
    Prop tower = customProp("Glass Tower", "large");
    Prop cup = customProp("Cup");
    // One subscriber comes before its prefetch and the other after it. Both hear the substitute,
    // because it is handed out during the drain.
    auto large = subscribe("w|glass-tower");
    store->prefetch(tower, "w", palette);
    store->prefetch(cup, "w", palette);
    auto other = subscribe("w|cup");
    queue.drain();
    PropArt stub = CustomPropStore::stub(tower, palette, CustomPropStore::seed("w|glass-tower"));
    EXPECT_EQ(*large, (std::vector<std::pair<int, bool>> { { stub.canvas->width(), true } }));
    // The empty art is one pixel wide, and it is announced as final like a real drawing, so
    // subscribers are not left waiting.
    EXPECT_EQ(*other, (std::vector<std::pair<int, bool>> { { 1, true } }));
    EXPECT_TRUE(fs::is_empty(folder.path()));

    // A fallback drawing comes before the stub.
    CustomProps::setFallback([](std::string_view name, const Palette&, std::int64_t) -> std::optional<PropArt> {
        if (name == "Bell")
            return painted(5, 5);
        return std::nullopt;
    });
    auto bell = subscribe("w|bell");
    store->prefetch(customProp("Bell"), "w", palette);
    queue.drain();
    // Fallback art is enlarged to suit the prop, so the expected width is computed with the same
    // call instead of being written as 5.
    int enlarged = CustomPropStore::upscaled(painted(5, 5), customProp("Bell")).canvas->width();
    EXPECT_EQ(*bell, (std::vector<std::pair<int, bool>> { { enlarged, true } }));
}

TEST_F(CustomPropStoreTest, DeadlineSubstitutesAreKeptAsInterimArt)
{
    Prop tower = customProp("Glass Tower", "large");
    Prop cup = customProp("Cup");
    Prop lamp = customProp("Lamp");
    for (const Prop& p : { tower, cup, lamp })
        store->prefetch(p, "w", palette);
    queue.drain();
    // The calls follow the prefetch order: 0 is the tower, 1 the cup, 2 the lamp.
    ASSERT_EQ(drawer.calls.size(), 3u);
    drawer.calls[2].partial(painted(3, 4));
    queue.drain();
    auto heard = subscribe("w|glass-tower");
    // "w|unknown" was never requested, and finalizeNow() has to pass over it.
    std::vector<std::string> keys { "w|glass-tower", "w|cup", "w|lamp", "w|unknown" };
    store->finalizeNow(keys);
    // No drain stands between: finalizeNow() tells the subscribers before it returns.
    EXPECT_EQ(heard->size(), 1u);
    EXPECT_TRUE(heard->at(0).second);
    // The lamp had a partial 3 wide, which now becomes its final art for this run.
    EXPECT_EQ(store->ready("w|lamp")->canvas->width(), 3);

    // The empty art is never kept; the others are kept as interim art.
    fs::path cupStem = CustomPropStore::file(folder.path(), "w|cup");
    EXPECT_FALSE(fs::exists(cupStem.replace_extension(".json")));
    EXPECT_TRUE(CustomPropStore::loadDisk(folder.path(), "w|glass-tower")->interim);

    // The drawing that comes late rewrites only the files: the run keeps the substitute.
    drawer.calls[0].finish(painted(30, 40));
    queue.drain();
    EXPECT_EQ(heard->size(), 1u);
    EXPECT_NE(store->ready("w|glass-tower")->canvas->width(), 30);
    std::optional<CustomPropStore::DiskArt> disk = CustomPropStore::loadDisk(folder.path(), "w|glass-tower");
    EXPECT_FALSE(disk->interim);
    EXPECT_EQ(disk->art.canvas->width(), 30);

    // A later run shows an interim substitute while it draws the prop again.
    store.emplace(queue, folder.path());
    // Interim art is not final, so ready() gives nothing while art() still shows it.
    EXPECT_FALSE(store->ready("w|lamp"));
    EXPECT_EQ(store->art(lamp, "w", { palette, false }, false).canvas->width(), 3);
    // The new store gets no prefetch: art() and request() on an interim prop are enough to have it
    // drawn again. The subscriber is not told of the interim art, so it hears the 7 and never the
    // 3.
    auto again = subscribe("w|lamp");
    queue.drain();
    ASSERT_EQ(drawer.calls.size(), 4u);
    EXPECT_EQ(drawer.calls[3].job.text, "Lamp");
    drawer.calls[3].finish(painted(7, 7));
    queue.drain();
    EXPECT_EQ(*again, (std::vector<std::pair<int, bool>> { { 7, true } }));
    EXPECT_FALSE(CustomPropStore::loadDisk(folder.path(), "w|lamp")->interim);
}

TEST_F(CustomPropStoreTest, PlannedPropsShareEarlyDrawings)
{
    // Each call starts afresh with the same four guesses. Their order counts, because "Stone Lion"
    // and "Bronze Lion Gate" both hold "lion" at medium size and the earlier one must win.
    auto guessEarly = [&] {
        store.emplace(queue, folder.path());
        store->prefetchEarly(customProp("Stone Lion"), "w", palette);
        store->prefetchEarly(customProp("Lion Statue", "large"), "w", palette);
        store->prefetchEarly(customProp("Bronze Lion Gate"), "w", palette);
        store->prefetchEarly(customProp("Lion"), "other", palette);
    };

    struct Case {
        Prop planned;
        std::optional<std::string> sharedWith;
    };
    // A guess is shared within one place and one size. "lion" at medium takes "Stone Lion", at
    // large "Lion Statue", and at small or house size nothing. "Two Lions" has the word "two",
    // which "Lion Statue" lacks, yet its last word is enough for a large prop. A count or further
    // words, as in "Sea Lion Rock", rule sharing out.
    const std::vector<Case> cases {
        { customProp("lion"), "w|stone-lion" }, // the first early prop whose words hold it
        { customProp("Two Lions", "large"), "w|lion-statue" }, // a large head without its "s"
        { customProp("lion", "large"), "w|lion-statue" },
        { customProp("Lion", "small"), std::nullopt },
        { customProp("Lion", "house"), std::nullopt },
        { customProp("Lion", "medium", 3), std::nullopt },
        { customProp("Sea Lion Rock"), std::nullopt },
        { customProp("The Old Big"), std::nullopt }, // no words: shares nothing
    };
    for (const Case& c : cases) {
        guessEarly();
        PropArt art = store->art(c.planned, "w", { palette, false }, false);
        std::string own = CustomPropStore::key("w", c.planned);
        EXPECT_EQ(art.customKey, c.sharedWith.value_or(own)) << c.planned.name << " " << c.planned.size;
    }

    // The shared drawing reaches the planned prop's subscribers and its files.
    guessEarly();
    drawer.calls.clear();
    queue.drain();
    // Four jobs, all from the last store: those queued by the stores replaced in the loop must not
    // start.
    ASSERT_EQ(drawer.calls.size(), 4u);
    store->prefetch(customProp("lion"), "w", palette);
    auto planned = subscribe("w|lion");
    // Call 0 is "Stone Lion", the guess that the planned "lion" took over. No fifth job is started
    // for the planned prop, and the drawing is also saved under its own key.
    drawer.calls[0].finish(painted(6, 6));
    queue.drain();
    EXPECT_EQ(*planned, (std::vector<std::pair<int, bool>> { { 6, true } }));
    EXPECT_TRUE(CustomPropStore::loadDisk(folder.path(), "w|lion"));
    EXPECT_EQ(drawer.calls.size(), 4u);
}

TEST_F(CustomPropStoreTest, LibraryCreaturesNeedNoDrawing)
{
    test::TestLibrary lib;
    Canvas sheet = test::TestLibrary::strip(64, 64, 2);
    lib.asset("creature/fox", { { "id", "fox" }, { "category", "creature" }, { "size", { 64, 64 } }, { "scale", 4 }, { "frames", 2 }, { "states", { { "idle", { 0, 2 } } } } }, &sheet);
    auto library = lib.load();
    test::SharedLibrary shared(library);

    struct Case {
        std::string size;
        int width;
    };
    // Height 64 at scale 4 toward a target: whichever of 64 and 16 is nearer in ratio.
    for (const Case& c : { Case { "small", 16 }, Case { "large", 64 } }) {
        store.emplace(queue, folder.path());
        Prop fox = customProp("Fox", c.size);
        test::CapturedLog log;
        auto heard = subscribe("w|fox");
        store->prefetch(fox, "w", palette);
        EXPECT_TRUE(heard->empty()); // told on a later turn
        // The art is in place as soon as prefetch() returns; it is the news to subscribers that
        // waits for the queue.
        ASSERT_TRUE(store->ready("w|fox"));
        queue.drain();
        EXPECT_TRUE(drawer.calls.empty());
        EXPECT_EQ(*heard, (std::vector<std::pair<int, bool>> { { c.width, true } })) << c.size;
        EXPECT_EQ(log.lines, std::vector<std::string> { "custom Fox: library fox" });
        // Both rounds use the key "w|fox", so files from the first would answer the second. The
        // folder itself is removed too and has to be made again.
        fs::remove_all(folder.path());
        fs::create_directories(folder.path());
    }
}

}
}
