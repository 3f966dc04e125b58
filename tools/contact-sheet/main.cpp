#include "ContactSheet.h"

#include "platform/base/Log.h"
#include "platform/image/Image.h"

#include <string>

// contact-sheet [out.png] [zoom]: renders every flat prop, plain and snowy, for review by eye.
int main(int argc, char** argv)
{
    using namespace dioravel;
    Log::setLineBuffered();
    std::string path = argc > 1 ? argv[1] : "contact-sheet.png";
    int zoom = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    ContactSheet sheet;
    sheet.drawers = flatPropDrawers();
    sheet.bands = { { "village", Palette::village, false }, { "arctic", Palette::arctic, true } };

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
