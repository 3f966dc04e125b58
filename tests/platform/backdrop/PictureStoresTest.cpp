/*
 * Checks how desktop pictures are read and written through the desktops' own settings programs,
 * from the bare command runner up to full round trips. The text steps (property names, addresses,
 * quoting, a listing) run on fixed input without a daemon, while the two round trips call the real
 * programs and are skipped where those are not installed. A round trip sets its environment
 * variables before the first command, because the child processes inherit them and then keep their
 * settings in the test's folder instead of the user's. Both stores speak in PictureEntries keyed
 * by place, so a read compares directly with what was written.
 */
#include "platform/backdrop/GsettingsStore.h"
#include "platform/backdrop/StoreCommand.h"
#include "platform/backdrop/XfconfStore.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SessionBus.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace dioravel::testing {
namespace {

namespace fs = std::filesystem;

// Asks the shell, since "command -v" is built into it and exits with 0 only when the name is
// found. The name becomes part of the shell text unquoted, so pass a plain program name.
bool installed(const char* program)
{
    return StoreCommand::run({ "sh", "-c", std::string("command -v ") + program }).value().exitStatus == 0;
}

TEST(StoreCommand, TakesTheOutputAndFailsLoudly)
{
    test::TempFolder folder;
    // 2000000 bytes is well past the limit of 1048576 that the error below names.
    writeScript(folder / "chatty", "head -c 2000000 /dev/zero");
    writeScript(folder / "sad", "echo partial; exit 3");
    // The folder comes first so that the scripts are found by bare name; the system folders stay
    // for printf, head and sh.
    test::ScopedEnv path("PATH", folder.path().string() + ":/usr/bin:/bin");

    // The argument holds a backslash and an n, which printf itself turns into a line end. The
    // space shows that arguments are not split, and the final line end is kept.
    EXPECT_EQ(StoreCommand::output({ "printf", "a b\\n" }).value(), "a b\n");
    EXPECT_EQ(StoreCommand::output({ "sad" }).error().message, "sad failed with status 3");
    // The same failing script is no error for run, which hands back the text and the exit status;
    // output is the one that turns a nonzero status into an error.
    EXPECT_EQ(StoreCommand::run({ "sad" }).value().text, "partial\n");
    EXPECT_EQ(StoreCommand::output({ "chatty" }).error().message, "chatty printed more than 1048576 bytes");
    EXPECT_EQ(StoreCommand::output({ "no-such-settings-program" }).error().message,
        "no-such-settings-program did not start: No such file or directory");
    EXPECT_FALSE(StoreCommand::run({}).ok());
}

TEST(XfconfStore, OnlyWorkspacePropertiesOfAMonitorArePlaces)
{
    // A place is the property name without its last part. The display is what follows "monitor",
    // so "monitoreDP-1" gives "eDP-1". Refused are a monitor without a name, a screen or workspace
    // without a number, and properties that do not lie under a workspace.
    struct Case {
        const char* property;
        const char* path; // empty: not a place
        const char* display;
        const char* space;
    } cases[] = {
        { "/backdrop/screen0/monitorDP-1/workspace0/last-image", "/backdrop/screen0/monitorDP-1/workspace0", "DP-1", "0" },
        { "/backdrop/screen1/monitoreDP-1/workspace12/image-style", "/backdrop/screen1/monitoreDP-1/workspace12", "eDP-1", "12" },
        { "/backdrop/screen0/monitor/workspace0/last-image", "", "", "" },
        { "/backdrop/screen0/monitorDP-1/workspacex/last-image", "", "", "" },
        { "/backdrop/screenA/monitorDP-1/workspace0/last-image", "", "", "" },
        { "/backdrop/screen0/monitor0/image-path", "", "", "" },
        { "/backdrop/single-workspace-mode", "", "", "" },
        { "/desktop-icons/style", "", "", "" },
    };
    for (const Case& one : cases) {
        auto place = XfconfStore::place(one.property);
        ASSERT_EQ(place.has_value(), *one.path != 0) << one.property;
        if (!place)
            continue;
        EXPECT_EQ(place->path, one.path);
        EXPECT_EQ(place->display, one.display);
        EXPECT_EQ(place->space, one.space);
    }
}

TEST(GsettingsStore, AddressesAndQuotedTextRoundTrip)
{
    // Each byte outside the plain set becomes a percent sign and two hex digits: a space gives
    // %20, a percent sign %25, and the two UTF-8 bytes of an accented e give %C3%A9. Slashes stay,
    // and a web address passes through unchanged in both directions.
    struct Case {
        const char* file;
        const char* address;
    } cases[] = {
        { "/home/u/Pictures/lake.jpg", "file:///home/u/Pictures/lake.jpg" },
        { "/home/u/it's a 100%.png", "file:///home/u/it%27s%20a%20100%25.png" },
        { "/home/u/\xc3\xa9t\xc3\xa9.png", "file:///home/u/%C3%A9t%C3%A9.png" },
        { "https://example.invalid/x.png", "https://example.invalid/x.png" },
        { "", "" },
    };
    for (const Case& one : cases) {
        EXPECT_EQ(GsettingsStore::addressOf(one.file), one.address);
        EXPECT_EQ(GsettingsStore::fileOf(one.address), one.file);
    }
    // An address that does not decode to a whole file name is kept as it stands.
    for (const char* kept : { "file:///a%2", "file:///a%zz", "file:///a%00b", "file://host/x" })
        EXPECT_EQ(GsettingsStore::fileOf(kept), kept);
    // The added line end imitates the program's output, which unquoted has to strip along with the
    // quotes.
    for (const char* text : { "plain", "it's", "back\\slash", "" })
        EXPECT_EQ(GsettingsStore::unquoted(GsettingsStore::quoted(text) + "\n"), text);
    // Text with an apostrophe is printed in double quotes, so both kinds must be understood; a
    // value that is not a string gives nothing.
    EXPECT_EQ(GsettingsStore::unquoted("\"it's\"\n"), "it's");
    EXPECT_EQ(GsettingsStore::unquoted("@as []\n"), std::nullopt);
}

// The real gsettings program over its key-file back end in the test's own folder.
TEST(GsettingsStore, ReadsAndWritesTheRealSettings)
{
    if (!installed("gsettings"))
        GTEST_SKIP() << "gsettings is not installed (scripts/setup installs it)";
    test::TempFolder folder;
    test::ScopedEnv config("XDG_CONFIG_HOME", folder.path().string());
    // The key-file back end keeps its file under XDG_CONFIG_HOME, so both variables are needed to
    // stay out of the user's settings.
    test::ScopedEnv backend("GSETTINGS_BACKEND", "keyfile");
    GsettingsStore store;
    PictureEntries entries = store.read().value();
    ASSERT_EQ(entries.size(), 2u);

    // The apostrophe and the space have to survive both the address encoding and the quoting.
    PictureChoice odd { "/home/u/it's here.png", "zoom" };
    PictureEntries wanted { { "picture-uri", PictureEntry { "", "", odd } },
        { "picture-uri-dark", PictureEntry { "", "", PictureChoice { "https://example.invalid/d.png", "zoom" } } } };
    ASSERT_TRUE(store.write(wanted).ok());
    EXPECT_EQ(store.read().value(), wanted);
    // Asking the program directly shows what is really stored. A mistake made alike in writing and
    // reading would cancel out in the comparison above.
    EXPECT_EQ(StoreCommand::output({ "gsettings", "get", "org.gnome.desktop.background", "picture-uri" }).value(),
        "'file:///home/u/it%27s%20here.png'\n");
}

// The listing as the program prints it, read without the daemon: the values come one per picture
// property, a layout without a picture shows none, and a value that cannot be had fails the read.
TEST(XfconfStore, ReadsAListingValueByValue)
{
    const std::string listing = "/backdrop/screen0/monitorDP-1/workspace0/image-style\n"
                                "/backdrop/screen0/monitorDP-1/workspace0/last-image\n"
                                "/backdrop/screen0/monitorDP-1/workspace0/color-style\n"
                                "/backdrop/screen0/monitorDP-1/workspace1/image-style\n"
                                "/desktop-icons/style\n";
    std::map<std::string, std::string> printed = {
        { "/backdrop/screen0/monitorDP-1/workspace0/image-style", "5\n" },
        { "/backdrop/screen0/monitorDP-1/workspace0/last-image", "/home/u/lake.jpg\n" },
        { "/backdrop/screen0/monitorDP-1/workspace1/image-style", "3\n" },
    };
    std::vector<std::string> asked;
    // Takes the place of the query program: it notes each property asked for and fails for one
    // without a printed value.
    auto valueOf = [&](const std::string& property) -> Result<std::string> {
        asked.push_back(property);
        auto found = printed.find(property);
        if (found == printed.end())
            return Error { "no " + property };
        return found->second;
    };
    // Workspace 1 has a layout but no last-image, so it is still listed as a place, with no
    // choice. The line ends of the printed values are gone.
    EXPECT_EQ(XfconfStore::entries(listing, valueOf).value(),
        (PictureEntries { { "/backdrop/screen0/monitorDP-1/workspace0", PictureEntry { "DP-1", "0", PictureChoice { "/home/u/lake.jpg", "5" } } },
            { "/backdrop/screen0/monitorDP-1/workspace1", PictureEntry { "DP-1", "1", std::nullopt } } }));
    // Two layouts and one picture are asked for; color-style and the desktop icons are passed
    // over.
    EXPECT_EQ(asked.size(), 3u);

    // The listing still names this property, so it is asked for again, and the failure must come
    // through instead of the place quietly losing its picture.
    printed.erase("/backdrop/screen0/monitorDP-1/workspace0/last-image");
    EXPECT_EQ(XfconfStore::entries(listing, valueOf).error().message, "no /backdrop/screen0/monitorDP-1/workspace0/last-image");
}

// The real Xfce settings daemon on a session bus of the test's own, keeping its files in the
// test's folder.
TEST(XfconfStore, ReadsAndWritesTheRealSettingsAndLeavesTheRestAlone)
{
    if (!installed("xfconf-query") || !test::SessionBus::available())
        GTEST_SKIP() << "xfconf and dbus are not installed (scripts/setup installs them)";
    test::TempFolder folder;
    test::ScopedEnv config("XDG_CONFIG_HOME", folder.path().string());
    // The bus comes after the variable so that a daemon started on it inherits the test's folder.
    // Destruction runs the other way, so the bus object goes before the folder is removed.
    test::SessionBus bus;
    ASSERT_TRUE(bus.running());
    // The -n option creates a property that does not exist yet, which is why a type must be given.
    // A failed assertion leaves only this lambda, not the test.
    auto set = [](const std::string& property, const char* type, const std::string& value) {
        ASSERT_TRUE(StoreCommand::output({ "xfconf-query", "-c", "xfce4-desktop", "-p", property, "-n", "-t", type, "-s", value }));
    };
    // Three starting states: workspace 0 has picture and layout, workspace 1 only a layout,
    // workspace 2 only a picture.
    const std::string monitor = "/backdrop/screen0/monitorDP-1";
    set(monitor + "/workspace0/last-image", "string", "/home/u/lake.jpg");
    set(monitor + "/workspace0/image-style", "int", "5");
    set(monitor + "/workspace0/color-style", "int", "1");
    set(monitor + "/workspace1/image-style", "int", "5");
    set(monitor + "/workspace2/last-image", "string", "/home/u/hill.png");
    set("/desktop-icons/style", "int", "2");

    XfconfStore store;
    PictureEntries read = store.read().value();
    EXPECT_EQ(read, (PictureEntries { { monitor + "/workspace0", PictureEntry { "DP-1", "0", PictureChoice { "/home/u/lake.jpg", "5" } } }, { monitor + "/workspace1", PictureEntry { "DP-1", "1", std::nullopt } }, { monitor + "/workspace2", PictureEntry { "DP-1", "2", PictureChoice { "/home/u/hill.png", "" } } } }));

    PictureEntries wanted = read;
    // Every workspace gets both a picture and a layout, so the write must create the missing
    // properties as well as change existing ones.
    wanted.at(monitor + "/workspace0").choice = PictureChoice { "/snap/with space.png", "3" };
    wanted.at(monitor + "/workspace1").choice = PictureChoice { "/snap/b.png", "3" };
    wanted.at(monitor + "/workspace2").choice = PictureChoice { "/snap/c.png", "3" };
    ASSERT_TRUE(store.write(wanted).ok());
    EXPECT_EQ(store.read().value(), wanted);
    // Neighbouring properties that are no part of a picture choice must keep their values.
    EXPECT_EQ(StoreCommand::output({ "xfconf-query", "-c", "xfce4-desktop", "-p", monitor + "/workspace0/color-style" }).value(), "1\n");
    EXPECT_EQ(StoreCommand::output({ "xfconf-query", "-c", "xfce4-desktop", "-p", "/desktop-icons/style" }).value(), "2\n");

    // Putting the user's pictures back puts back their layout too, also where they had set none.
    PictureEntries restored = read;
    // Workspace 1 had no picture to put back, so this write names only the other two.
    restored.erase(monitor + "/workspace1");
    ASSERT_TRUE(store.write(restored).ok());
    PictureEntries after = store.read().value();
    EXPECT_EQ(after.at(monitor + "/workspace0"), read.at(monitor + "/workspace0"));
    EXPECT_EQ(after.at(monitor + "/workspace2"), read.at(monitor + "/workspace2"));
    // The first write gave workspace 2 the layout 3 where there had been none. Restoring must
    // remove the property again, so that asking for it fails.
    EXPECT_FALSE(StoreCommand::output({ "xfconf-query", "-c", "xfce4-desktop", "-p", monitor + "/workspace2/image-style" }).ok());
}

}
}
