/*
 * Drives the studio's page in a real browser and checks both sides: what the page shows, and what
 * the program stored, drew or wrote to disk. The fixture saves one made world before the studio
 * starts, so the page has a removable world beside the built-in ones. The function given to
 * inBrowser runs apart from the thread that serves the main queue, so it reaches the program's
 * objects by posting to that queue. Checks on defaults, files and the model mostly follow once the
 * browser part has returned. Page changes that pass through the program are waited for, while
 * effects inside the page can be read directly.
 */
#include "core/Studio/StudioPage.h"
#include "core/App/Studio/StudioApi.h"
#include "core/HalfWorld/Foundation/WorldLibrary.h"
#include "core/HalfWorld/Planning/ReferenceImage.h"
#include "platform/files/Files.h"
#include "platform/image/Image.h"
#include "platform/net/Base64.h"
#include "tests/core/App/Studio/StudioBrowserFixture.h"
#include "tests/core/App/Studio/WorkerGate.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempFolderEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <iostream>
#include <set>
#include <thread>

using namespace dioravel;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Worlds made and previews drawn here go to a library of this program's own, never the user's, and
// never one that another share of these tests lists at the same time.
const auto* const studioWorldsEnvironment = ::testing::AddGlobalTestEnvironment(new test::TempFolderEnvironment("HAVRELLE_WORLDS2D"));

// The studio's Desktop page in the browser, with a made world on offer.
class StudioPageInBrowser : public dioravel::testing::StudioBrowserFixture {
protected:
    // The browser check comes first, so a skipped run saves nothing. The made world has to be in
    // the library before the base starts the studio, or the page might open without it.
    void SetUp() override
    {
        if (auto missing = test::WebDriver::missing())
            GTEST_SKIP() << "Browser tests need Chromium: " << *missing;
        // A copy of the village under its own id, which also names its file, tide-pools.json. The
        // deletion test looks for that file.
        WorldSpec made = WorldSpec::village();
        made.id = "tide-pools";
        made.name = "Tide pools";
        made.layout = WorldSpec::Layout::generated;
        ASSERT_TRUE(WorldLibrary::save(made).ok());
        StudioBrowserFixture::SetUp();
    }
    // GoogleTest calls this even when SetUp skipped the test, so both steps also run when no world
    // was saved and the base was never started.
    void TearDown() override
    {
        // The result is ignored because the deletion test has already removed this world through
        // the page.
        WorldLibrary::remove("tide-pools");
        StudioBrowserFixture::TearDown();
    }

    // Draws the first desktop window and gives its top-left pixel as the wallpaper's colour, with
    // bytes scaled to 0 to 1, so 255 becomes 1.0 and 51 becomes 0.2. One pixel is enough to
    // compare with worldColour(). A failed or empty drawing gives a default colour, which then
    // shows up as a mismatch. There must be at least one window.
    Color wallpaperColour()
    {
        Result<Image> picture = delegate->windows().front()->skView().render();
        if (!picture || picture->pixels.empty())
            return {};
        const std::uint8_t* pixel = picture->pixels.data();
        return { pixel[0] / 255.0, pixel[1] / 255.0, pixel[2] / 255.0, pixel[3] / 255.0 };
    }
};

// Checks the first view of the page, then goes to the Mood tab and back.
TEST_F(StudioPageInBrowser, ShowsTheWorldsAndSwitchesPages)
{
    // Stays at -1 unless the page recorded its mark, so the check after the browser part fails
    // when no state was shown.
    double firstState = -1;
    inBrowser([&](test::WebDriver& browser) {
        EXPECT_EQ(browser.script("return document.getElementById('names').textContent;"), "Village \u00b7 Placeholder");
        // The order is part of the check: the made world stands after the arctic and before the
        // lake, which stays last.
        EXPECT_EQ(browser.script("return [...document.querySelectorAll('.world')].map(w => w.dataset.id);"),
            (json { "village", "arctic", "tide-pools", "lake" }));
        EXPECT_EQ(browser.script("return document.querySelector('.world.showing').dataset.id;"), "village");
        // An image that failed to load also counts as complete in a browser; only a width above
        // zero shows that a picture arrived.
        EXPECT_TRUE(browser.waitFor("return [...document.querySelectorAll('.world img')].every(i => i.complete && i.naturalWidth > 0);"))
            << "every pill has its picture";
        // The mark's start time counts in milliseconds from the navigation. The lookup gives
        // nothing if the mark is missing, hence the fallback to -1.
        json mark = browser.script("const m = performance.getEntriesByName('first-state')[0]; return m ? m.startTime : -1;");
        firstState = mark.is_number() ? mark.get<double>() : -1;
        EXPECT_TRUE(shot(browser, "desktop"));

        browser.click(*browser.find("#tab-mood"));
        // Both pages are checked, since showing the new one without hiding the old would leave the
        // two on top of each other or in a row.
        EXPECT_TRUE(browser.waitFor("return !document.getElementById('page-mood').hidden && document.getElementById('page-desktop').hidden;"));
        EXPECT_TRUE(shot(browser, "mood"));
        browser.click(*browser.find("#tab-desktop"));
        EXPECT_TRUE(browser.waitFor("return !document.getElementById('page-desktop').hidden;"));
        EXPECT_EQ(browser.script("return Math.round(document.body.getBoundingClientRect().width) >= 480;"), true);
    });
    // Only the presence of the mark is required. The time is printed for the reader and has no
    // limit, as it depends on the machine.
    EXPECT_GT(firstState, 0);
    std::cout << "first state event painted " << firstState << " ms after navigation\n";
}

// Follows one click all the way: the pill and title in the page, the stored choice, and the colour
// drawn on the desktop.
TEST_F(StudioPageInBrowser, ChoosingAWorldChangesTheWallpaper)
{
    // Confirms the starting colour, so that the arctic colour at the end is known to come from the
    // click.
    EXPECT_EQ(wallpaperColour(), dioravel::testing::worldColour("village"));
    inBrowser([&](test::WebDriver& browser) {
        browser.click(*browser.find(".world[data-id='arctic']"));
        EXPECT_TRUE(browser.waitFor("return document.querySelector('.world.showing').dataset.id === 'arctic';"));
        EXPECT_EQ(browser.script("return document.getElementById('names').textContent;"), "Arctic \u00b7 Placeholder");
        EXPECT_TRUE(shot(browser, "chosen"));
    });
    EXPECT_EQ(defaults.string(WallpaperWorld::worldKey), "arctic");
    // Drawn after the browser part has ended, on the test's own thread rather than from inside the
    // browser function.
    EXPECT_EQ(wallpaperColour(), dioravel::testing::worldColour("arctic"));
}

// Right-clicks are dispatched as events from script. Handlers run before dispatchEvent returns, so
// the menu can be read straight after without waiting.
TEST_F(StudioPageInBrowser, AMadeWorldIsDeletedFromItsMenu)
{
    inBrowser([&](test::WebDriver& browser) {
        browser.script("const pill = document.querySelector(\".world[data-id='arctic']\");"
                       "pill.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, clientX: 200, clientY: 120 }));");
        EXPECT_EQ(browser.script("return document.getElementById('menu').hidden;"), true) << "a built-in world has no menu";
        browser.script("const pill = document.querySelector(\".world[data-id='tide-pools']\");"
                       "pill.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, clientX: 200, clientY: 120 }));");
        EXPECT_EQ(browser.script("return document.getElementById('menu').textContent;"), "Delete Tide pools");
        EXPECT_TRUE(shot(browser, "delete-menu"));
        browser.click(*browser.find("#menu li"));
        // The pill goes only after the program has removed the world and told the page, so this
        // has to be waited for.
        EXPECT_TRUE(browser.waitFor("return !document.querySelector(\".world[data-id='tide-pools']\");"));
    });
    // The page dropping the pill is not enough; the world's file must be gone from the library as
    // well.
    EXPECT_FALSE(fs::exists(WorldLibrary::folder() / "tide-pools.json"));
}

// At the size of a large window: the errand switches keep a switch's size (a stretched one looked
// half on), a world's menu opened at the window's right edge stays inside it, and every card shows.
TEST_F(StudioPageInBrowser, SwitchesKeepTheirSizeAndTheMenuStaysInTheWindow)
{
    inBrowser([&](test::WebDriver& browser) {
        // The errand switches are drawn from the program's state, so their number is waited for
        // before they are measured.
        ASSERT_TRUE(browser.waitFor("return document.querySelectorAll('#errands .toggle').length === 3;"));
        EXPECT_EQ(browser.script("return [...document.querySelectorAll('#errands .toggle')].map(t => t.getBoundingClientRect().width);"),
            (json { 26, 26, 26 }));
        EXPECT_TRUE(browser.waitFor("return [...document.querySelectorAll('.world img')].every(i => i.complete && i.naturalWidth > 0);"));
        EXPECT_TRUE(shot(browser, "desktop-1400"));
        // Opens the menu three pixels from the bottom right corner, where a menu placed at the
        // pointer would run out of the window on both axes.
        browser.script("const pill = document.querySelector(\".world[data-id='tide-pools']\");"
                       "pill.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, clientX: innerWidth - 3, clientY: innerHeight - 3 }));");
        // The width check matters: a hidden menu has a box of zeros, which would pass the four
        // edge comparisons.
        EXPECT_EQ(browser.script("const box = document.getElementById('menu').getBoundingClientRect();"
                                 "return box.width > 0 && box.right <= innerWidth && box.bottom <= innerHeight && box.left >= 0 && box.top >= 0;"),
            true);
        EXPECT_TRUE(shot(browser, "menu-at-the-edge"));
        browser.click(*browser.find("#tab-mood"));
        EXPECT_TRUE(shot(browser, "mood-1400"));
    },
        1400, 1000);
}

// The page's scripts come in one by one, the last ones late on a loaded machine: the program's state
// that arrives before the last one ran still shows on every card. The page is served here by a
// server that holds the errands card's script back until the page asked for the state, or for a
// while, and sends the state once and asks the browser not to come back for another.
TEST_F(StudioPageInBrowser, AStateThatComesBeforeTheLastScriptShowsOnEveryCard)
{
    using Step = test::LoopbackServer::Step;
    // The state is taken once, from the real studio, before the substitute server starts. The
    // server's handler then needs nothing from the host.
    std::string state = StudioApi::answer(*host, { "GET", "state", "" })().body;
    test::LoopbackServer late([&](const std::string& request) -> test::LoopbackServer::Script {
        // Cuts the path out of the request line. In "GET /events HTTP/1.1" the path starts at
        // index 5 and the next space is at 11, which leaves six characters, "events". For "GET /
        // HTTP/1.1" the space is at 5 and the path is empty, which stands for the page itself.
        std::string path = request.substr(5, request.find(' ', 5) - 5);
        // An event stream in the standard text form: the retry line asks the browser to wait
        // 600000 ms, ten minutes, before reconnecting, and the blank line ends the event. The
        // stall keeps the stream open, so the page does not take the program for gone.
        if (path == "events")
            return { Step::send(test::LoopbackServer::head(200) + "retry: 600000\nevent: state\ndata: " + state + "\n\n"), Step::stall() };
        // Everything else is the studio's real page files, so the scripts under test are the ones
        // the program serves.
        auto file = StudioPage::file(path);
        if (!file)
            return { Step::send(test::LoopbackServer::head(404, "text/plain")) };
        Step sent = Step::send(test::LoopbackServer::head(200, std::string(file->contentType)) + std::string(file->bytes));
        // The stall stands before the whole reply, headers included, so the browser gets nothing
        // of this script until release() is called. Other files go out at once.
        if (path == "errands.js")
            return { Step::stall(), sent };
        return { sent };
    });
    // Looks through the requests the server has received so far for the one that opens the event
    // stream.
    auto asked = [&] {
        auto requests = late.requests();
        return std::ranges::any_of(requests, [](const std::string& request) { return request.starts_with("GET /events "); });
    };
    inBrowser([&](test::WebDriver& browser) {
        // Needs a thread of its own: opening the page may not return while one of its scripts is
        // held back, and a release placed after open() would then come too late.
        auto releasing = std::async(std::launch::async, [&] {
            // The time limit covers a page that asks for its state only after its last script has
            // run. Without it that page would wait for the script and this loop for the page.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (!asked() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Time for the state to be shown, if it came.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            late.release();
        });
        browser.open(late.url() + "/");
        // The helper uses the server and the lambda above by reference, so it is finished before
        // the checks go on.
        releasing.wait();
        EXPECT_TRUE(browser.waitFor("return document.querySelectorAll('#errands .toggle').length === 3;"))
            << "the errands card shows the state that came";
    });
}

// A description is bounded: the prompt takes no more, and the status line says so. Typed fast, the
// program ends with the last text typed, not one whose request arrived late.
TEST_F(StudioPageInBrowser, ADescriptionIsBoundedAndTheLineSaysSo)
{
    inBrowser([&](test::WebDriver& browser) {
        // Types 80 characters too many. With the limit at 500 that is 580 keys, of which the field
        // must keep the first 500.
        browser.type(*browser.find("#prompt"), std::string(StudioModel::maxPromptCharacters + 80, 'a'));
        EXPECT_EQ(browser.script("return document.getElementById('prompt').value.length;"), StudioModel::maxPromptCharacters);
        EXPECT_TRUE(browser.waitFor("return document.getElementById('world-status').textContent.startsWith('A description holds at most 500 characters');"));
        // This reads the state the program last sent, not the text field, so it covers the way to
        // the program and back. An early request overtaking the last one would leave a shorter
        // length here.
        EXPECT_TRUE(browser.waitFor("return view.state.worldPrompt.length === arguments[0];", json::array({ StudioModel::maxPromptCharacters })))
            << "the program's description is the last one typed";
    });
    EXPECT_EQ(host->model().worldPrompt().size(), StudioModel::maxPromptCharacters);
}

// Steps a whole build through while the browser watches: the form locks, pictures arrive, the
// finished world is shown and the card goes away. A gate on the workers holds the build still
// between steps, so the states in between can be checked without racing it.
TEST_F(StudioPageInBrowser, AWorldIsMadeOfflineFromASentenceAndItsPicturesArriveOnTheWay)
{
    // Takes the queue and the workers, and lives for the whole test, so it is in place from the
    // click until the last job has run.
    dioravel::testing::OfflineBuilds offline(queue, workers);
    // Filled from the recorder set up in the page below. An entry holds the picture's source, the
    // caption, the status line, whether the prompt was disabled and whether the spinner was on, in
    // that order; the loop after the browser part reads them by index. The recorder adds an entry
    // when the source or the caption changes while the card is visible.
    json seen;
    std::string made;
    clockFollows = true;
    inBrowser([&](test::WebDriver& browser) {
        // From here on, jobs on the workers wait until they are let through by step(), or for good
        // by open().
        dioravel::testing::WorkerGate gate(workers);
        // The count belongs to the program's model, so it is read on the main queue and not from
        // this thread.
        auto pictures = [&] { return onQueue([&] { return host->model().previewCount(); }); };
        // Lets the build's worker jobs through a step at a time, each step once every job before
        // it has posted its result, until the studio has more than `seen` pictures.
        auto picturesBeyond = [&](std::uint64_t seen) {
            // A limit on the whole wait, so a build that stops producing pictures gives false and
            // a failed check instead of hanging the test.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(test::WebDriver::waitSeconds);
            while (std::chrono::steady_clock::now() < deadline) {
                // The count is looked at only while a job is held, when earlier results have been
                // posted. With nothing seen yet, a held job and a count of 0 lead to one step; at
                // the next hold a count of 1 returns true without stepping, so the build stays
                // still for the checks that follow.
                if (gate.holding()) {
                    if (pictures() > seen)
                        return true;
                    gate.step();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return false;
        };
        // Every picture and caption the build card shows, with what the rest of the card showed then.
        browser.script("window.seenFrames = [];"
                       "new MutationObserver(() => {"
                       "  const card = document.getElementById('build-card');"
                       "  const entry = [document.getElementById('build-image').getAttribute('src'), document.getElementById('build-caption').textContent,"
                       "    document.getElementById('world-status').textContent, document.getElementById('prompt').disabled,"
                       "    document.getElementById('world-indicator').classList.contains('spinner')];"
                       "  const last = window.seenFrames[window.seenFrames.length - 1];"
                       "  if (!card.hidden && (!last || last[0] !== entry[0] || last[1] !== entry[1])) window.seenFrames.push(entry);"
                       "}).observe(document.body, { subtree: true, attributes: true, childList: true, characterData: true });");
        browser.type(*browser.find("#prompt"), "a foggy fishing village on a rocky coast");
        // On a loaded machine the browser may still be taking the keys when the typing returns.
        EXPECT_TRUE(browser.waitFor("return document.getElementById('prompt').value === 'a foggy fishing village on a rocky coast'"
                                    " && !document.getElementById('make').disabled;"));
        browser.click(*browser.find("#make"));
        // The form's reaction is checked while the gate holds the first job, before there is a
        // picture.
        EXPECT_TRUE(browser.waitFor("return document.getElementById('world-indicator').classList.contains('spinner');"));
        EXPECT_EQ(browser.script("return document.getElementById('world-status').textContent;"), "Imagining \"a foggy fishing village on a rocky coast\"...");
        EXPECT_EQ(browser.script("return document.getElementById('prompt').disabled && document.getElementById('make').disabled"
                                 " && document.getElementById('add-photos').disabled;"),
            true);

        // From this point the first picture exists in the program. The next wait is for the page
        // to have loaded and shown it.
        ASSERT_TRUE(picturesBeyond(0));
        ASSERT_TRUE(browser.waitFor("const image = document.getElementById('build-image');"
                                    "return !document.getElementById('build-card').hidden && image.complete && image.naturalWidth > 0;"))
            << "the first picture arrived";
        // While the build runs, the status line ends in the elapsed seconds with one decimal, such
        // as "(3.4s)".
        EXPECT_TRUE(browser.waitFor("return /\\(\\d+\\.\\ds\\)$/.test(document.getElementById('world-status').textContent);"))
            << browser.script("return document.getElementById('world-status').textContent;");
        EXPECT_EQ(browser.script("return document.querySelector('#worlds').previousElementSibling.id;"), "build-card") << "the card leads the row";
        // The picture has a fixed box of 176 by 99, which is 16 to 9, so the row does not jump
        // when a new picture replaces it.
        EXPECT_EQ(browser.script("const r = document.getElementById('build-image').getBoundingClientRect(); return [r.width, r.height];"),
            (json { 176, 99 }));
        EXPECT_TRUE(shot(browser, "build-first-picture"));

        // Remembered so that the next wait can tell a new picture from the one already shown.
        json first = browser.script("return document.getElementById('build-image').getAttribute('src');");
        // Asks for one more than the number there is now, whatever that is, because the first wait
        // may have ended with more than one picture.
        ASSERT_TRUE(picturesBeyond(pictures()));
        EXPECT_TRUE(browser.waitFor("const image = document.getElementById('build-image');"
                                    "return image.getAttribute('src') !== arguments[0] && image.complete;",
            json::array({ first })))
            << "a later picture arrived";
        // The gate is still holding a job, so the build cannot have finished and the spinner has
        // to be on.
        EXPECT_EQ(browser.script("return document.getElementById('world-indicator').classList.contains('spinner');"), true);
        EXPECT_TRUE(shot(browser, "build-under-way"));

        // The rest of the build runs freely now, as its steps in between are no longer looked at.
        gate.open();
        ASSERT_TRUE(browser.waitFor("return document.getElementById('world-status').textContent.includes(' is on the desktop (');"))
            << browser.script("return document.getElementById('world-status').textContent;");
        // The marked pill may be missing for a moment while the row is rebuilt, so the script
        // checks that there is one before reading its id.
        EXPECT_TRUE(browser.waitFor("const showing = document.querySelector('.world.showing'); return showing && showing.dataset.id !== 'village';"));
        // The id is chosen during the build and not known beforehand; it is kept for the checks on
        // defaults and disk and for the cleanup.
        made = browser.script("return document.querySelector('.world.showing').dataset.id;");
        EXPECT_EQ(browser.script("return document.getElementById('world-indicator').classList.contains('done');"), true);
        EXPECT_EQ(browser.script("return document.getElementById('prompt').value;"), "");
        EXPECT_TRUE(shot(browser, "build-finished"));
        // Moves the program's clock over the time the last picture lingers, instead of waiting
        // that long for real.
        skipAhead(StudioModel::previewLinger);
        EXPECT_TRUE(browser.waitFor("return document.getElementById('build-card').hidden;")) << "the picture goes a few seconds later";
        // Read at the very end, so the record also covers the finish and the moment the card was
        // hidden.
        seen = browser.script("return window.seenFrames;");
    });
    // Collects different picture sources: a change of caption alone also makes an entry, and that
    // must not count as a second picture.
    std::set<std::string> pictures;
    for (const json& frame : seen) {
        pictures.insert(frame[0].get<std::string>());
        // A picture must never stand there without an explanation: either the spinner was on or
        // the status line already said that the world is on the desktop.
        EXPECT_TRUE(frame[4].get<bool>() || frame[2].get<std::string>().find(" is on the desktop (") != std::string::npos)
            << "a picture with the spinner until the end: " << frame.dump();
    }
    EXPECT_GE(pictures.size(), 2u) << seen.dump();
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(defaults.string(WallpaperWorld::worldKey), made);
    EXPECT_TRUE(fs::exists(WorldLibrary::folder() / (made + ".json")));
    // The library folder is shared by the tests of this program, and others expect an exact list
    // of worlds, so the new one must not stay behind.
    WorldLibrary::remove(made);
}

// Takes photos in by the file picker and by drops, up to the limit of four, and clears them again.
// The count on the chip goes 1, 3, 4 and then the chip is hidden.
TEST_F(StudioPageInBrowser, PhotosArePickedOrDroppedAndRemovedAtOnce)
{
    Image tiny = Image::blank(8, 6);
    auto png = ImageIO::encodePng(tiny);
    ASSERT_TRUE(png);
    // The picker needs a real file on disk, while the dropped photos are built inside the page
    // from the same bytes.
    const fs::path photo = folder / "harbour.png";
    ASSERT_TRUE(Files::writeAtomically(photo, std::string_view(reinterpret_cast<const char*>(png->data()), png->size())));
    inBrowser([&](test::WebDriver& browser) {
        EXPECT_EQ(browser.script("return document.getElementById('photo-chip').hidden;"), true);
        // Typing a path into a file input is how a browser driver chooses a file, without opening
        // the system's dialog.
        browser.type(*browser.find("#photo-files"), photo.string());
        ASSERT_TRUE(browser.waitFor("return !document.getElementById('photo-chip').hidden;"));
        EXPECT_EQ(browser.script("return document.getElementById('photo-chip').textContent;"), "\u25a71\u2715");
        EXPECT_EQ(browser.script("return document.getElementById('prompt').placeholder;"), "Optional: what to add or change");
        EXPECT_EQ(browser.script("return document.getElementById('make').disabled;"), false) << "a photo alone makes a world";

        // A drop of a text file and two pictures adds the two pictures.
        browser.script("const bytes = Uint8Array.from(atob(arguments[0]), c => c.charCodeAt(0));"
                       "const dropped = new DataTransfer();"
                       "dropped.items.add(new File(['just words'], 'notes.txt', { type: 'text/plain' }));"
                       "dropped.items.add(new File([bytes], 'cove.png', { type: 'image/png' }));"
                       "dropped.items.add(new File([bytes], 'pier.jpeg', { type: 'image/jpeg' }));"
                       "document.getElementById('prompt-form').dispatchEvent(new DragEvent('drop', { dataTransfer: dropped, bubbles: true, cancelable: true }));",
            { Base64::encode(*png) });
        // One photo from the picker and two from the drop make 3. The text file is passed over
        // without a message, which the next check confirms.
        ASSERT_TRUE(browser.waitFor("return document.getElementById('photo-chip').textContent === '\u25a73\u2715';"));
        EXPECT_EQ(browser.script("return document.getElementById('photo-failure').hidden;"), true);
        EXPECT_TRUE(shot(browser, "photos"));

        // Three more: the fourth is kept, and the page says which were not and why.
        browser.script("const bytes = Uint8Array.from(atob(arguments[0]), c => c.charCodeAt(0));"
                       "const dropped = new DataTransfer();"
                       "for (const name of ['dock.png', 'fifth.png', 'sixth.png'])"
                       "  dropped.items.add(new File([bytes], name, { type: 'image/png' }));"
                       "document.getElementById('prompt-form').dispatchEvent(new DragEvent('drop', { dataTransfer: dropped, bubbles: true, cancelable: true }));",
            { Base64::encode(*png) });
        ASSERT_TRUE(browser.waitFor("return !document.getElementById('photo-failure').hidden;"));
        // Three photos were there, so of the next three only dock.png fits. The other two get a
        // line each, in the order they were dropped.
        EXPECT_EQ(browser.script("return [...document.querySelectorAll('#photo-failure div')].map(line => line.textContent);"),
            (json { "fifth.png was not added: a world is made from 4 photos at most",
                "sixth.png was not added: a world is made from 4 photos at most" }));
        EXPECT_EQ(browser.script("return document.getElementById('photo-chip').textContent;"), "\u25a74\u2715");
        EXPECT_TRUE(shot(browser, "photos-refused"));
        // The next action clears the failure.
        browser.click(*browser.find("#photo-chip"));
        // One click on the chip removes the four photos at once, and the placeholder goes back to
        // the one for a world made from words alone.
        EXPECT_TRUE(browser.waitFor("return document.getElementById('photo-chip').hidden;"));
        EXPECT_EQ(browser.script("return document.getElementById('photo-failure').hidden;"), true);
        EXPECT_EQ(browser.script("return document.getElementById('prompt').placeholder;"), "A misty pine forest on a lake shore");
    });
    // The photos must be gone from the program as well, or the next world would still be made from
    // them.
    EXPECT_TRUE(host->model().worldImages().empty());
}

// Organize is greyed out from the click until the organizer reports, and the report shows then.
TEST_F(StudioPageInBrowser, OrganizeWaitsForTheRunItStarted)
{
    // A schedule read into twelve courses first.
    auto png = ImageIO::encodePng(Image::blank(4, 3));
    ASSERT_TRUE(png);
    ASSERT_EQ(post("schedule", { { "name", "spring.png" }, { "data", Base64::encode(*png) } }).status, 200);
    // The fake keeps the callback it was given, and the test calls it to play the part of the
    // schedule reader. Without this check the call below would use an empty optional.
    ASSERT_TRUE(classes->reading);
    (*classes->reading)(ClassSchedule::Reading { 12, 9 });
    clockFollows = true;
    // On the main queue: hands the organizer's report back once it has been asked.
    auto report = [this](std::vector<std::string> lines) {
        // The promise, the lines and the other locals are used by reference on the main queue.
        // That is sound because this function blocks on the answer until the queued part has
        // finished with them.
        std::promise<bool> reported;
        std::future<bool> answer = reported.get_future();
        queue.post([&] {
            // The click may not have reached the program yet. False tells the caller to try again.
            if (!classes->organizing) {
                reported.set_value(false);
                return;
            }
            // Moved out and cleared before it is called, so the fake no longer holds this run if
            // the callback leads to another.
            auto done = std::move(*classes->organizing);
            classes->organizing.reset();
            done(lines);
            reported.set_value(true);
        });
        return answer.get();
    };
    inBrowser([&](test::WebDriver& browser) {
        // The button becomes usable once the schedule has been read, so the click has to wait for
        // that.
        ASSERT_TRUE(browser.waitFor("return !document.getElementById('organize').disabled;"));
        browser.click(*browser.find("#organize"));
        ASSERT_TRUE(browser.waitFor("return document.getElementById('organize').disabled && !document.getElementById('schedule-spinner').hidden;"));
        EXPECT_TRUE(shot(browser, "organizing"));
        bool reported = false;
        // Up to 100 tries, 50 ms apart, give the click at least five seconds to reach the
        // organizer.
        for (int tries = 0; tries < 100 && !reported; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            reported = report({ "CS 201 -> Hale Hall", "MATH 219: no building" });
        }
        ASSERT_TRUE(reported) << "the organizer was asked";
        // The report travels back through the program's state, so the button and the spinner are
        // waited for. The lines are read after that.
        EXPECT_TRUE(browser.waitFor("return !document.getElementById('organize').disabled && document.getElementById('schedule-spinner').hidden;"));
        EXPECT_EQ(browser.script("return [...document.querySelectorAll('#organize-lines li')].map(l => l.textContent);"),
            (json { "CS 201 -> Hale Hall", "MATH 219: no building" }));
    });
    // One click must lead to exactly one run.
    EXPECT_EQ(classes->runs, 1);
}

// Under the consent switch, while it is off, the errand switches show off and cannot be changed;
// they keep what they hold and show it once consent is given.
TEST_F(StudioPageInBrowser, ErrandSwitchesUnderTheConsentShowOffAndHeldWhileItIsOff)
{
    // Gives a pair for each switch, whether it is checked and whether it is disabled, in page
    // order with the consent switch first.
    const std::string looks = "return [...document.querySelectorAll('#errands .toggle')].map(t => [t.checked, t.disabled]);";
    // Builds a wait condition that compares JSON text, so the wanted string must be written
    // without spaces, the way JSON.stringify writes it.
    auto shows = [&](const std::string& wanted) {
        return "const looks = [...document.querySelectorAll('#errands .toggle')].map(t => [t.checked, t.disabled]);"
               "return JSON.stringify(looks) === '"
            + wanted + "';";
    };
    json held;
    json allowed;
    inBrowser([&](test::WebDriver& browser) {
        // The consent switch is off but can be used; the two below it are off and locked.
        ASSERT_TRUE(browser.waitFor(shows("[[false,false],[false,true],[false,true]]")));
        held = browser.script(looks);
        browser.script("document.getElementById('errands').scrollIntoView();");
        EXPECT_TRUE(shot(browser, "errands-consent-off"));
        browser.click(*browser.find("[data-errand='allowed'] input"));
        // One click turns three switches on: the lower two show the values they held all along,
        // and become usable.
        ASSERT_TRUE(browser.waitFor(shows("[[true,false],[true,false],[true,false]]")));
        allowed = browser.script(looks);
        EXPECT_TRUE(shot(browser, "errands-consent-on"));
        // Turning consent off again must bring back the first picture exactly.
        browser.click(*browser.find("[data-errand='allowed'] input"));
        EXPECT_TRUE(browser.waitFor(shows("[[false,false],[false,true],[false,true]]")));
    });
    // The pairs of booleans stay arrays here. The JSON library makes an object from such a list
    // only when each pair begins with a string.
    EXPECT_EQ(held, (json { { false, false }, { false, true }, { false, true } }));
    EXPECT_EQ(allowed, (json { { true, false }, { true, false }, { true, false } }));
    EXPECT_FALSE(sorting.errandsAllowed());
    // Consent is off again at this point, yet both settings are still on in the program. The page
    // only showed them as off and never wrote that back.
    EXPECT_TRUE(sorting.autoSort());
    EXPECT_TRUE(sorting.manualErrands());
}

// Takes one key through its row: entered, saved, shown as present and removed. The setup rows are
// read on the way and compared at the end.
TEST_F(StudioPageInBrowser, AKeyIsEnteredAndRemovedAndTheSetupChecksShow)
{
    constexpr const char* value = "sk-page-test-value-42";
    json setup;
    inBrowser([&](test::WebDriver& browser) {
        setup = browser.script("return [...document.querySelectorAll('#setup .row')].map(r => r.dataset.check);");
        // The first button opens the password field. The same selector is used again below, when
        // the click on it saves what was typed.
        browser.click(*browser.find("[data-key='ANTHROPIC_API_KEY'] button"));
        auto field = browser.find("[data-key='ANTHROPIC_API_KEY'] input[type='password']");
        ASSERT_TRUE(field);
        browser.type(*field, value);
        EXPECT_TRUE(shot(browser, "key-entry"));
        browser.click(*browser.find("[data-key='ANTHROPIC_API_KEY'] button"));
        EXPECT_TRUE(browser.waitFor("return document.querySelector(\"[data-key='ANTHROPIC_API_KEY']\").textContent.includes('Replace');"));
        // Searches the markup of the whole document, so the key would be found in text as well as
        // in an attribute.
        EXPECT_EQ(browser.script("return document.documentElement.outerHTML.includes(arguments[0]);", { value }), false)
            << "the page never holds the saved key";
        EXPECT_EQ(browser.script("return document.querySelector(\"[data-key='ANTHROPIC_API_KEY'] .detail\").textContent;"),
            "World layouts, drawn props, class schedules \u00b7 in " + keys.file().string())
            << "the row says where its key was found";
        // The path is built from the fixture's key store, since its file differs from run to run.
        EXPECT_EQ(browser.script("return document.querySelector('#keys .fine').textContent.startsWith(arguments[0]);",
                      { "Keys added here are saved in " + keys.file().string() + "." }),
            true);
        EXPECT_TRUE(shot(browser, "key-saved"));
        // Once a key is saved the row has more than one button, and the last one removes the key.
        browser.click(*browser.find("[data-key='ANTHROPIC_API_KEY'] button:last-of-type"));
        EXPECT_TRUE(browser.waitFor("return document.querySelector(\"[data-key='ANTHROPIC_API_KEY']\").textContent.includes('Add key');"));
    });
    EXPECT_EQ(setup, (json { "display", "sound", "microphone", "model-server", "key" }));
    EXPECT_EQ(keys.value("ANTHROPIC_API_KEY"), std::nullopt);
    // Removing the key takes its value out but leaves the file in place.
    EXPECT_TRUE(fs::exists(keys.file()));
}

}

namespace {

// At 800 x 600 the worlds do not fit in a row: the row shows that it goes on, and a mouse wheel
// turned over it brings the last world, the lake, into view.
TEST_F(StudioPageInBrowser, TheWorldRowScrollsAndShowsThatItDoes)
{
    // With the village, the arctic, the lake and the fixture's made world, these two bring the row
    // to six.
    std::vector<std::string> extra { "glass-bay", "salt-marsh" };
    for (const std::string& id : extra) {
        WorldSpec made = WorldSpec::village();
        made.id = id;
        made.name = id;
        made.layout = WorldSpec::Layout::generated;
        ASSERT_TRUE(WorldLibrary::save(made).ok());
    }
    inBrowser([&](test::WebDriver& browser) {
        ASSERT_TRUE(browser.waitFor("return document.querySelectorAll('.world').length === 6;"));
        EXPECT_TRUE(browser.waitFor("return [...document.querySelectorAll('.world img')].every(i => i.complete && i.naturalWidth > 0);"));
        // True when the lake's pill lies wholly between the left and right edges of the row; being
        // partly visible is not enough.
        constexpr const char* lakeShown = "const row = document.querySelector('.worlds').getBoundingClientRect();"
                                          "const lake = document.querySelector(\".world[data-id='lake']\").getBoundingClientRect();"
                                          "return lake.left >= row.left && lake.right <= row.right;";
        // The lake has to be out of view at the start, or the check after the wheel would prove
        // nothing.
        EXPECT_EQ(browser.script(lakeShown), false) << "six worlds are wider than the window";
        // At the left end the row is marked as going on to the right alone. The exact class text
        // also rules out the mark for the other side.
        EXPECT_EQ(browser.script("return document.querySelector('.worlds').className;"), "worlds more-right");
        EXPECT_TRUE(shot(browser, "worlds-800"));
        // Eight turns of 120 make 960 in all. The wheel's movement is vertical, and the row has to
        // turn it into a sideways scroll.
        browser.script("const row = document.querySelector('.worlds');"
                       "for (let turn = 0; turn < 8; turn++)"
                       "  row.dispatchEvent(new WheelEvent('wheel', { deltaY: 120, bubbles: true, cancelable: true }));");
        EXPECT_TRUE(browser.waitFor(lakeShown)) << "the wheel brought the lake into view";
        // At the far end the marks have changed over: there is more to the left and nothing
        // further to the right.
        EXPECT_TRUE(browser.waitFor("return document.querySelector('.worlds').className === 'worlds more-left';"));
        EXPECT_TRUE(shot(browser, "worlds-800-scrolled"));
    },
        800, 600);
    // The library outlives this test, so the two extra worlds are removed for the tests that
    // expect the usual four.
    for (const std::string& id : extra)
        WorldLibrary::remove(id);
}

// When the program quits, its event stream closes: the page says so, its dot is no longer green
// and nothing on it can be used.
TEST_F(StudioPageInBrowser, ThePageSaysWhenTheProgramHasGone)
{
    // Compares the page before and after the studio's host is destroyed, with the browser still
    // open on it.
    inBrowser([&](test::WebDriver& browser) {
        const char* dotColour = "return getComputedStyle(document.querySelector('header .dot')).backgroundColor;";
        EXPECT_EQ(browser.script(dotColour), "rgb(52, 199, 89)");
        EXPECT_EQ(browser.script("return document.getElementById('gone').hidden;"), true);
        // The host is destroyed on the main queue, where the program uses it, and not from the
        // browser's thread. It is null afterwards, so nothing further down may use it.
        queue.post([this] { host.reset(); });
        ASSERT_TRUE(browser.waitFor("return !document.getElementById('gone').hidden;"));
        EXPECT_EQ(browser.script("return document.getElementById('gone').textContent;"),
            "Dioravel has quit: this page changes nothing now. Start Dioravel again to open a new studio.");
        EXPECT_EQ(browser.script(dotColour), "rgb(142, 142, 147)");
        // An inert element and what it contains take neither clicks nor focus, so one attribute
        // switches off the content of the page.
        EXPECT_EQ(browser.script("return document.getElementById('scroller').inert;"), true);
        EXPECT_TRUE(shot(browser, "program-gone"));
    });
}

}
