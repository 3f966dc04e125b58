/*
 * Turns the command line into one PNG. With --worlds it reads the named pictures into a grid, and
 * otherwise it draws the flat props in a plain and a snowy band and enlarges them. Either way a
 * failure is logged and gives exit status 1.
 */
#include "ContactSheet.h"
#include "WorldSheet.h"

#include "platform/base/CommandLine.h"
#include "platform/base/Log.h"
#include "platform/image/Image.h"

#include <filesystem>
#include <string>

namespace {

using namespace dioravel;

constexpr int worldPictureSide = 480;

// contact-sheet --worlds out.png picture.png ...: the pictures side by side, named by their files.
int worldSheet(int argc, char** argv)
{
    WorldSheet sheet;
    for (int i = 3; i < argc; ++i) {
        // The first picture that can't be read ends the run before anything is written.
        Result<Image> picture = ImageIO::readFitted(argv[i], worldPictureSide);
        if (!picture) {
            Log::line("contact sheet: " + std::string(argv[i]) + ": " + picture.error().message);
            return 1;
        }
        // The caption is the file name without folder or extension: shots/harbour.png becomes
        // harbour.
        sheet.pictures.push_back({ std::filesystem::path(argv[i]).stem().string(), Canvas::from(*picture) });
    }
    Result<void> written = ImageIO::writePng(argv[2], sheet.render().image());
    if (!written) {
        Log::line("contact sheet: " + written.error().message);
        return 1;
    }
    Log::line("contact sheet written to " + std::string(argv[2]));
    return 0;
}

}

// contact-sheet [out.png] [zoom]: renders every flat prop, plain and snowy, for review by eye.
// contact-sheet --worlds out.png picture.png ...: a sheet of world pictures instead.
static const dioravel::CommandLine commandLine("contact-sheet", "[out.png] [zoom]\n--worlds <out.png> <picture.png> ...", { { "--worlds" } });

int main(int argc, char** argv)
{
    // Comes before the arguments are read as a path and a zoom, because a status here ends the
    // run.
    if (auto status = commandLine.answer(argc, argv))
        return *status;
    Log::setLineBuffered();
    if (argc > 2 && std::string(argv[1]) == "--worlds")
        return worldSheet(argc, argv);
    std::string path = argc > 1 ? argv[1] : "contact-sheet.png";
    // Text that is not a number reads as 0 and is raised to 1, so the enlarged canvas keeps a
    // size.
    int zoom = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    ContactSheet sheet;
    sheet.drawers = flatPropDrawers();
    sheet.bands = { { "village", Palette::village, false }, { "arctic", Palette::arctic, true } };

    // The sheet carries no lettering, so the log is where the sprites can be matched to their
    // names.
    std::string order;
    for (const ContactSheet::Drawer& drawer : sheet.drawers)
        order += (order.empty() ? "" : ", ") + drawer.name;
    Log::line("contact sheet, left to right: " + order);

    Result<void> written = ImageIO::writePng(path, ContactSheet::enlarged(sheet.render(), zoom).image());
    if (!written) {
        Log::line("contact sheet: " + written.error().message);
        return 1;
    }
    Log::line("contact sheet written to " + path);
    return 0;
}
