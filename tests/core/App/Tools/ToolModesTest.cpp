/*
 * Drives the command-line modes through their two entry points, one before the consent step and
 * one after the flags are read, and compares exit status and log lines. The work behind a mode is
 * a set of replaceable callbacks, so the tests plug in lambdas that record their calls and return
 * chosen results. An empty status means that no mode was asked for and the program goes on. The
 * last test looks at the program's own callbacks without calling them.
 */
#include "core/App/Tools/ToolModes.h"
#include "core/App/Tools/ToolServices.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

using namespace dioravel;
using dioravel::test::CapturedLog;
using dioravel::test::TempFolder;
using dioravel::testing::writeFile;

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

// The first line of every refused render, compared word for word, so a change to the list of moods
// has to be made here too.
const std::string usage
    = "--soundtrack-render needs <happy|excited|love|calm|neutral|sad|anxious|angry> <seconds> <out.wav>";

struct ToolRun {
    // Empty when the arguments name no mode to run; otherwise the exit status of the program.
    std::optional<int> status;
    Strings lines;
};

ToolRun before(const Strings& arguments, const ToolServices& services)
{
    // The capture lasts for one run, so lines of an earlier run cannot slip into the result.
    CapturedLog log;
    auto status = ToolModes::runBeforeConsent(Arguments(arguments), services);
    return { status, log.lines };
}

ToolRun after(const Strings& arguments, const RunFlags& flags, const ToolServices& services)
{
    CapturedLog log;
    // The second entry point also needs the flags, since export and probe work with the start
    // folders held there.
    auto status = ToolModes::runAfterFlags(Arguments(arguments), flags, services);
    return { status, log.lines };
}

}

TEST(ToolModes, NoModeGoesOn)
{
    ToolServices none;
    EXPECT_EQ(before({ "core", "--debug" }, none).status, std::nullopt);
    EXPECT_EQ(after({ "core", "--debug" }, {}, none).status, std::nullopt);
    // Without a path after it, --export is no mode, so the start goes on as usual.
    EXPECT_EQ(after({ "core", "--export" }, {}, none).status, std::nullopt);
}

TEST(ToolModes, MissingPartsSayTheyAreNotAvailable)
{
    ToolServices none;
    // The arguments are complete in each row, so what ends the run is the callback that was not
    // set, not a usage error.
    struct Case {
        Strings arguments;
        std::string line;
    } cases[] = {
        { { "core", "--ask-accessibility" }, "--ask-accessibility is not available yet: this build has no desktop errands." },
        { { "core", "--soundtrack-render", "calm", "30", "x.wav" },
            "--soundtrack-render is not available yet: this build has no soundtrack synthesizer." },
        { { "core", "--render-previews" }, "--render-previews is not available yet: this build has no library of made worlds." },
        { { "core", "--return-folders" }, "--return-folders is not available yet: this build has no course organizer." },
        { { "core", "--organize", "shot.png" }, "--organize is not available yet: this build has no course organizer." },
    };
    for (const Case& c : cases) {
        ToolRun run = before(c.arguments, none);
        EXPECT_EQ(run.status, 1) << c.line;
        EXPECT_EQ(run.lines, Strings { c.line });
    }
    // Probe and export belong to the second entry point and so cannot join the table above.
    ToolRun probe = after({ "core", "--errand-probe" }, {}, none);
    EXPECT_EQ(probe.status, 1);
    EXPECT_EQ(probe.lines, Strings { "--errand-probe is not available yet: this build has no desktop errands." });
    ToolRun exported = after({ "core", "--export", "out" }, {}, none);
    EXPECT_EQ(exported.status, 1);
    EXPECT_EQ(exported.lines, Strings { "--export is not available yet: this build has no export of renders." });
}

TEST(ToolModes, AccessibilityTakesTheConsentStepFirstAndWinsOverQuitAll)
{
    const std::string on = "Desktop errands are on for dioravel.";
    const std::string asked = "Asked. Switch on \"Let the avatar move files on my Desktop\" in the studio's Errands card "
                              "(dioravel-core --studio), or answer y to dioravel-core --ask-accessibility in a terminal.";
    const std::string howToAllow = "Desktop errands are off for dioravel. To allow them, switch on \"Let the avatar move files "
                                   "on my Desktop\" in the studio's Errands card (dioravel-core --studio), or run "
                                   "dioravel-core --ask-accessibility in a terminal and answer y.";
    // The last three members have defaults, so the short rows stand for no files, no wallpaper and
    // the plain question.
    struct Case {
        const char* what;
        bool allowedBefore;
        bool terminal;
        std::string answer;
        bool allowedAfter;
        std::string line;
        // The files the auto sort would carry (none while it is off) and whether a wallpaper runs.
        std::size_t filesToSort = 0;
        bool wallpaperRuns = false;
        std::string asks = "Let dioravel move files on your Desktop? [y/N] ";
    };
    // An answer counts after blanks are trimmed and case is ignored, and then as a whole word: "
    // YES \r" agrees, "yesterday" does not. The number of files alters the question alone, with "1
    // loose file" in the singular, and the running wallpaper decides between "now" and "when it
    // starts".
    const Case cases[] {
        { "given before: nothing asked", true, true, "", true, on, 3, true, "" },
        { "yes in the terminal", false, true, "y\n", true, on },
        { "YES with spaces", false, true, "  YES \r", true, on },
        { "no in the terminal", false, true, "n", false, asked },
        { "an empty answer is no", false, true, "", false, asked },
        { "yesterday is no yes", false, true, "yesterday", false, asked },
        { "no terminal: how to allow, nothing asked", false, false, "", false, howToAllow },
        { "a wallpaper runs: it sorts at once", false, true, "y", true, on, 12, true,
            "Let dioravel move files on your Desktop? It will now sort 12 loose files into Docs, Images and Music. [y/N] " },
        { "one file", false, true, "n", false, asked, 1, true,
            "Let dioravel move files on your Desktop? It will now sort 1 loose file into Docs, Images and Music. [y/N] " },
        { "no wallpaper: it sorts when one starts", false, true, "y", true, on, 2, false,
            "Let dioravel move files on your Desktop? The wallpaper will sort 2 loose files into Docs, Images and Music "
            "when it starts. [y/N] " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Strings calls;
        // One variable stands behind both callbacks, so a permission granted during the run is
        // seen when it is looked up again.
        bool allowed = c.allowedBefore;
        ToolServices services;
        // An empty result lets the mode go on in this process. The call is recorded to prove that
        // this step comes before the question.
        services.becomeResponsible = [&] { calls.push_back("consent"); return std::optional<int>(); };
        services.otherWallpapers = [&] { return c.wallpaperRuns ? std::vector<pid_t> { 42 } : std::vector<pid_t>(); };
        services.filesToSort = [&] { return c.filesToSort; };
        services.errandsAllowed = [&] { return allowed; };
        services.allowErrands = [&] { allowed = true; };
        // No value means there is no terminal, which is not the same as an empty answer: the first
        // leads to the text on how to allow errands, the second counts as no. The question is
        // recorded in both cases.
        services.askInTerminal = [&](std::string_view question) -> std::optional<std::string> {
            calls.push_back(std::string(question));
            return c.terminal ? std::optional(c.answer) : std::nullopt;
        };
        // --quit-all stands first, and terminate is not set: just the accessibility mode may act,
        // whatever the order of the arguments.
        ToolRun run = before({ "core", "--quit-all", "--ask-accessibility" }, services);
        // A no, or no terminal to ask in, is still a proper end of the mode, so the status is 0 in
        // each row.
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.lines, Strings { c.line });
        EXPECT_EQ(allowed, c.allowedAfter);
        // The consent step is expected even where permission was given before; the question is
        // expected just where it was not.
        Strings expected { "consent" };
        if (!c.allowedBefore)
            expected.push_back(c.asks);
        EXPECT_EQ(calls, expected);
    }

    ToolServices services;
    // A status from this step ends the run at once with that number. The other callbacks are not
    // set here, and 7 comes through unchanged.
    services.becomeResponsible = [] { return std::optional<int>(7); };
    EXPECT_EQ(before({ "core", "--ask-accessibility" }, services).status, 7);
}

TEST(ToolModes, QuitAllTerminatesEveryOtherCopy)
{
    std::vector<pid_t> terminated;
    ToolServices services;
    // Records the ids in place of sending a signal, so invented numbers such as 41 and 42 touch no
    // real process.
    services.terminate = [&](pid_t pid) { terminated.push_back(pid); };
    services.otherWallpapers = [] { return std::vector<pid_t>(); };
    // Without a count of wallpapers elsewhere, the messages do not mention displays.
    ToolRun none = before({ "core", "--quit-all" }, services);
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.lines, Strings { "No Dioravel wallpapers running." });

    services.otherWallpapers = [] { return std::vector<pid_t> { 41, 42 }; };
    ToolRun two = before({ "core", "--quit-all" }, services);
    EXPECT_EQ(two.status, 0);
    EXPECT_EQ(two.lines, Strings { "Asked 2 Dioravel process(es) to quit." });
    EXPECT_EQ(terminated, (std::vector<pid_t> { 41, 42 }));

    // Copies on other displays are counted and left alone.
    terminated.clear();
    services.wallpapersElsewhere = [] { return std::size_t(3); };
    EXPECT_EQ(before({ "core", "--quit-all" }, services).lines,
        Strings { "Asked 2 Dioravel process(es) on this display to quit; 3 on other displays left running." });
    services.otherWallpapers = [] { return std::vector<pid_t>(); };
    EXPECT_EQ(before({ "core", "--quit-all" }, services).lines,
        Strings { "No Dioravel wallpapers running on this display; 3 on other displays left running." });
    EXPECT_EQ(terminated, (std::vector<pid_t> { 41, 42 }));
}

TEST(ToolModes, SoundtrackRenderArguments)
{
    std::vector<SoundtrackRequest> requests;
    ToolServices services;
    // Counts the requests that got through; the time it returns does not matter in this test.
    services.renderSoundtrack = [&](const SoundtrackRequest& request) -> Result<double> {
        requests.push_back(request);
        return 1.5;
    };
    // A refusal is the usage line, then the reason on a line of its own.
    const Strings noMood { usage, "\"stormy\" is no mood." };
    auto noLength = [](const std::string& text) {
        return Strings { usage, "\"" + text + "\" is no length: give the seconds as a number above 0 and at most 3600." };
    };
    // The checks run in a fixed order: missing arguments, then the mood, then the length, so
    // "stormy" with "nan" is refused for its mood alone. The length must be above 0 and may reach
    // 3600 itself: 0.5 and 3600 render, 0 and 3600.5 do not. "nan" compares false with both limits
    // and needs a refusal of its own, and the whole text has to be the number, which rules out "
    // 30" and "30s".
    struct Case {
        Strings arguments;
        Strings refusal; // empty: it renders
    } cases[] = {
        { { "core", "--soundtrack-render", "Angry", "30", "out.wav" }, {} },
        { { "core", "--soundtrack-render", "calm", "0.5", "out.wav" }, {} },
        { { "core", "--soundtrack-render", "calm", "3600", "out.wav" }, {} },
        { { "core", "--soundtrack-render", "calm", "30" }, { usage } },
        { { "core", "--soundtrack-render", "stormy", "30", "out.wav" }, noMood },
        { { "core", "--soundtrack-render", "stormy", "nan", "out.wav" }, noMood },
        { { "core", "--soundtrack-render", "calm", "nan", "x.wav" }, noLength("nan") },
        { { "core", "--soundtrack-render", "calm", "inf", "x.wav" }, noLength("inf") },
        { { "core", "--soundtrack-render", "calm", "0", "x.wav" }, noLength("0") },
        { { "core", "--soundtrack-render", "calm", "-3", "x.wav" }, noLength("-3") },
        { { "core", "--soundtrack-render", "calm", "3600.5", "x.wav" }, noLength("3600.5") },
        { { "core", "--soundtrack-render", "calm", "1e9", "x.wav" }, noLength("1e9") },
        { { "core", "--soundtrack-render", "calm", " 30", "x.wav" }, noLength(" 30") },
        { { "core", "--soundtrack-render", "calm", "30s", "x.wav" }, noLength("30s") },
        { { "core", "--soundtrack-render", "calm", "", "x.wav" }, noLength("") },
    };
    for (const Case& c : cases) {
        // Emptied for each row, so the size below tells whether this one rendered.
        requests.clear();
        ToolRun run = before(c.arguments, services);
        bool renders = c.refusal.empty();
        // Index 2 exists in each row, as the shortest still has four arguments.
        EXPECT_EQ(run.status, renders ? 0 : 1) << c.arguments[2] << " " << c.arguments.size();
        EXPECT_EQ(requests.size(), renders ? 1u : 0u);
        if (!renders) {
            EXPECT_EQ(run.lines, c.refusal);
        }
    }
    // Refused before the missing synthesizer is even mentioned.
    EXPECT_EQ(before({ "core", "--soundtrack-render", "calm", "0", "x.wav" }, ToolServices {}).status, 1);
}

TEST(ToolModes, SoundtrackRenderReport)
{
    // Outlives the callback, so the checks can read the request after the run is over.
    SoundtrackRequest seen;
    ToolServices services;
    services.renderSoundtrack = [&](const SoundtrackRequest& request) -> Result<double> {
        seen = request;
        return 1.5;
    };
    // The mood is typed with a capital and must reach the synthesizer in lower case. The other
    // values are filled in from the mood: angry brings thunder every 4 seconds, while sad below
    // brings 0.
    ToolRun angry = before({ "core", "--soundtrack-render", "Angry", "30", "out.wav" }, services);
    EXPECT_EQ(seen.mood, "angry");
    EXPECT_EQ(seen.intensity, 0.8);
    EXPECT_EQ(seen.seconds, 30.0);
    EXPECT_EQ(seen.thunderEvery, 4.0);
    EXPECT_EQ(seen.output, "out.wav");
    // The share is synthesis time over length: 1.5 of 30 seconds is 5.0%, and 1.5 of 2.5 seconds
    // is 60.0%. The length is printed without needless decimals.
    EXPECT_EQ(angry.lines, Strings { "Wrote out.wav: 30 s of angry in 1.50 s of synthesis (5.0% of real time)." });

    ToolRun sad = before({ "core", "--soundtrack-render", "sad", "2.5", "out.wav" }, services);
    EXPECT_EQ(seen.thunderEvery, 0.0);
    EXPECT_EQ(sad.lines, Strings { "Wrote out.wav: 2.5 s of sad in 1.50 s of synthesis (60.0% of real time)." });

    // An error in place of a time gives status 1, and its text follows the path in the message.
    services.renderSoundtrack = [](const SoundtrackRequest&) -> Result<double> { return Error { "disk full" }; };
    ToolRun failed = before({ "core", "--soundtrack-render", "calm", "30", "/no/out.wav" }, services);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.lines, Strings { "Couldn't write /no/out.wav: disk full" });
}

TEST(ToolModes, RenderPreviewsDrawsOnlyMissingOnes)
{
    TempFolder library;
    // An empty file is enough: a preview counts as present when its file exists, whatever it
    // contains.
    writeFile(library / "previews/old.png", "");
    Strings drawn;
    ToolServices services;
    services.worldLibraryFolder = [&] { return library.path(); };
    // The drawing stores the picture, except where the disk refuses it.
    services.drawPreview = [&](const std::string& id) {
        // Noted before the write is decided, so the refused picture still shows up as attempted.
        drawn.push_back(id);
        if (id != "unwritable")
            writeFile(library / ("previews/" + id + ".png"), "");
    };
    services.madeWorldIds = [] { return Strings { "old", "new-a", "unwritable", "new-b" }; };

    ToolRun run = before({ "core", "--render-previews" }, services);
    // One picture that could not be written does not make the whole mode fail.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(drawn, (Strings { "new-a", "unwritable", "new-b" }));
    // The callback returns nothing, so the file's presence afterwards shows whether it worked. The
    // numbering counts successes: new-b is preview 2 although it was the third attempt, and the
    // total of 4 includes the one that was there already.
    EXPECT_EQ(run.lines, (Strings { "preview 1: new-a", "the preview of unwritable could not be written to " + (library / "previews/unwritable.png").string(), "preview 2: new-b", "4 made worlds, 2 previews drawn into " + library.path().string() + "/previews" }));

    services.madeWorldIds = [] { return Strings { "old" }; };
    EXPECT_EQ(before({ "core", "--render-previews" }, services).lines,
        Strings { "1 made worlds, 0 previews drawn into " + library.path().string() + "/previews" });
}

TEST(ToolModes, CourseFolderModes)
{
    ToolServices services;
    services.returnFolders = [] { return Strings(); };
    EXPECT_EQ(before({ "core", "--return-folders" }, services).lines, Strings { "Nothing to move." });
    services.returnFolders = [] { return Strings { "CS 101 -> side", "MATH 2 -> side" }; };
    ToolRun moved = before({ "core", "--return-folders" }, services);
    EXPECT_EQ(moved.status, 0);
    // Both moves arrive as one log entry with a line break inside, not as two entries.
    EXPECT_EQ(moved.lines, Strings { "CS 101 -> side\nMATH 2 -> side" });

    // Starts as a path that no run passes on, so the first empty value proves that the callback
    // was really called.
    std::optional<fs::path> image = fs::path("unset");
    services.organize = [&](const std::optional<fs::path>& given) { image = given; return 0; };
    // What follows --organize is another option, not a picture, and must not be taken for a path.
    before({ "core", "--organize", "--debug" }, services);
    EXPECT_EQ(image, std::nullopt);
    before({ "core", "--organize", "shot.png" }, services);
    EXPECT_EQ(image, fs::path("shot.png"));
    before({ "core", "--organize" }, services);
    EXPECT_EQ(image, std::nullopt);
}

TEST(ToolModes, ExportAndProbeUseTheStartFolders)
{
    RunFlags flags;
    flags.startWorldFolder = "worlds/forest-01";
    flags.startAvatarFolder = "avatars/fox-01";
    Strings calls;
    ToolServices services;
    services.exportArt = [&](const fs::path& folder) { calls.push_back("art " + folder.string()); return 0; };
    services.exportRender = [&](const fs::path& png, const RunFlags& given) {
        calls.push_back("render " + png.string() + " " + given.startWorldFolder.value_or("-") + " "
            + given.startAvatarFolder.value_or("-"));
        // An unusual status, to show that the callback's result is handed on as the exit status.
        return 3;
    };
    services.errandProbe = [&](const std::optional<std::string>& avatar) { calls.push_back("probe " + avatar.value_or("-")); };

    // The ending decides, in any mix of case: a .png gets one render with the start folders, any
    // other name is the folder for the art set.
    EXPECT_EQ(after({ "core", "--export", "Shot.PnG" }, flags, services).status, 3);
    EXPECT_EQ(after({ "core", "--export", "art-set" }, flags, services).status, 0);
    // The probe wins when both are given, so "x.png" does not appear among the calls below.
    EXPECT_EQ(after({ "core", "--export", "x.png", "--errand-probe" }, flags, services).status, 0);
    EXPECT_EQ(calls, (Strings { "render Shot.PnG worlds/forest-01 avatars/fox-01", "art art-set", "probe avatars/fox-01" }));

    // The option's presence is enough here, even without the path that the mode itself needs to
    // run.
    EXPECT_TRUE(ToolModes::skipsConsent(Arguments(Strings { "core", "--export" })));
    EXPECT_TRUE(ToolModes::skipsConsent(Arguments(Strings { "core", "--errand-probe", "arctic" })));
    EXPECT_FALSE(ToolModes::skipsConsent(Arguments(Strings { "core", "--debug" })));
}

TEST(ToolModes, TheProgramsServicesRenderPreviews)
{
    ToolServices services = ToolServices::system(Arguments(Strings { "core" }));
    // Checks just that the callbacks are set; calling them would reach for the real library.
    EXPECT_TRUE(services.madeWorldIds);
    EXPECT_TRUE(services.worldLibraryFolder);
    EXPECT_TRUE(services.drawPreview);
}
