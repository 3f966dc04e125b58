#include "platform/image/Image.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace dioravel;
using dioravel::testing::runShell;

namespace fs = std::filesystem;

namespace {

struct Drawn {
    std::string log;
    Result<Image> picture;
};

// What `program --snapshot` draws on one off-screen 448 x 256 screen at twice its scale, at 13:00,
// for a user with a fresh home of its own.
Drawn snapshot(const fs::path& program, const test::TempFolder& folder, const std::string& name)
{
    fs::path home = folder / (name + "-home");
    fs::path picture = folder / (name + ".png");
    std::string command = "cd '" + folder.path().string() + "' && env -i PATH=/usr/bin:/bin HOME='" + home.string()
        + "' HAVRELLE_SCREENS=448x256@2 HAVRELLE_CLOCK_HOUR=13 HAVRELLE_SKY_HOUR=13 '" + program.string() + "' --snapshot '"
        + picture.string() + "' 2>&1";
    dioravel::testing::ShellRun run = runShell(command);
    EXPECT_EQ(run.status, 0) << run.output;
    return { run.output, ImageIO::read(picture) };
}

// The share of pixels whose channels all lie within `tolerance` of the other picture's.
double alike(const Image& a, const Image& b, int tolerance)
{
    std::size_t same = 0;
    for (std::size_t i = 0; i < a.pixels.size(); i += 4) {
        bool close = true;
        for (std::size_t c = 0; c < 4; ++c)
            close = close && std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])) <= tolerance;
        same += close;
    }
    return double(same) / double(a.pixels.size() / 4);
}

// The command of the installed desktop entry, found in the entry's prefix's bin folder.
fs::path entryCommand(const fs::path& prefix)
{
    std::string entry = dioravel::testing::readFile(prefix / "share/applications/dioravel.desktop");
    std::size_t start = entry.find("\nExec=");
    if (start == std::string::npos)
        return {};
    start += 6;
    return prefix / "bin" / entry.substr(start, entry.find_first_of(" \n", start) - start);
}

}

// The installed program (under DIORAVEL_INSTALLED_PREFIX, set by `scripts/package --try` once the
// package is installed), started as its desktop entry starts it, finds its data under
// share/dioravel: it draws the village with the fox as the build's own program does from the
// repository. Skipped when no installed prefix is named.
TEST(InstalledProgram, DrawsTheVillageWithTheFoxFromItsInstalledData)
{
    const char* installed = std::getenv("DIORAVEL_INSTALLED_PREFIX");
    if (!installed || !*installed)
        GTEST_SKIP() << "DIORAVEL_INSTALLED_PREFIX names no installed prefix";
    const fs::path prefix = installed;
    const fs::path command = entryCommand(prefix);
    ASSERT_EQ(command, prefix / "bin/dioravel");
    test::TempFolder folder;
    Drawn fromPackage = snapshot(command, folder, "installed");
    Drawn fromBuild = snapshot(fs::path(DIORAVEL_BINARY_DIR) / "bin" / "dioravel-core", folder, "built");

    const fs::path data = prefix / "share" / "dioravel";
    EXPECT_NE(fromPackage.log.find("Loaded avatar \"fox-01\" from " + (folder / "installed-home/.local/share/dioravel/avatars/fox-01").string()),
        std::string::npos)
        << fromPackage.log;
    std::error_code error;
    EXPECT_EQ(fs::read_symlink(folder / "installed-home/.local/share/dioravel/library", error), data / "library");
    ASSERT_TRUE(fromPackage.picture.ok());
    ASSERT_TRUE(fromBuild.picture.ok());
    ASSERT_EQ(fromPackage.picture->width, 896);
    ASSERT_EQ(fromPackage.picture->height, 512);
    ASSERT_EQ(fromBuild.picture->width, 896);
    ASSERT_EQ(fromBuild.picture->height, 512);
    // The avatar, the water and the clouds move between two runs (about 5 % of the pixels); the
    // ground and the props do not. Another world, or the village without its data, shares little.
    EXPECT_GT(alike(*fromPackage.picture, *fromBuild.picture, 8), 0.8);
}
