#include "platform/display/Screen.h"
#include "platform/display/x11/ClickCounter.h"
#include "platform/display/x11/DpiScale.h"

#include <gtest/gtest.h>

#include <vector>

using namespace dioravel;

TEST(DpiScale, HighDensityFromXftDpi)
{
    struct Case {
        const char* resources;
        double scale;
    };
    const Case cases[] = {
        { "", 1 },
        { "Xft.dpi:\t96\n", 1 },
        { "Xft.dpi:\t143.9\n", 1 },
        { "Xft.dpi:\t144\n", 2 },
        { "Xcursor.size:\t24\nXft.dpi:\t192\nXft.antialias:\t1\n", 2 },
        { "Xft.dpi: 288", 2 },
        { "Xft.dpi:\tlarge\n", 1 },
        { "*.dpi:\t192\n", 1 },
        { "Xft.dpix:\t192\n", 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DpiScale::choose("", std::nullopt, c.resources, std::nullopt), c.scale) << c.resources;
}

TEST(DpiScale, AnOverrideThenXftDpiThenTheMonitorsPhysicalSize)
{
    // A 2880 x 1800 panel 330 mm wide is 222 dpi; a 1920 x 1080 one 527 mm wide is 93 dpi.
    const std::optional<double> laptop = DpiScale::physicalDpi(2880, 330);
    const std::optional<double> office = DpiScale::physicalDpi(1920, 527);
    struct Case {
        const char* override;
        const char* resources;
        std::optional<double> physical;
        double scale;
    };
    const Case cases[] = {
        { "", "", laptop, 2 },
        { "", "", office, 1 },
        { "", "", std::nullopt, 1 },
        // What the user chose for text wins over the panel's size.
        { "", "Xft.dpi:\t96\n", laptop, 1 },
        { "", "Xft.dpi:\t192\n", office, 2 },
        { "1", "Xft.dpi:\t192\n", laptop, 1 },
        { "1.5", "", office, 1.5 },
        { "3", "", std::nullopt, 3 },
        // Overrides that are not a usable scale are passed by.
        { "0", "", laptop, 2 },
        { "9", "", office, 1 },
        { "big", "", laptop, 2 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DpiScale::choose(c.override, std::nullopt, c.resources, c.physical), c.scale) << c.override << " " << c.resources;

    struct Size {
        int pixels;
        int millimetres;
        std::optional<double> dpi;
    };
    // Servers without a real monitor report no size or a made-up one.
    for (Size size : { Size { 2540, 254, 254.0 }, Size { 1024, 0, std::nullopt }, Size { 1024, 10, std::nullopt },
             Size { 0, 300, std::nullopt }, Size { 4096, 9000, std::nullopt } })
        EXPECT_EQ(DpiScale::physicalDpi(size.pixels, size.millimetres), size.dpi) << size.pixels << " " << size.millimetres;
}

// Each monitor's scale: the override, then the setting, then Xft.dpi, then the monitor's own size
// when an EDID vouches for it, else the screen's size.
TEST(DpiScale, EachMonitorBySizeUnlessTheUserOrTheDesktopChose)
{
    // The screen's size as the server was told it (Xvfb -dpi 120).
    const std::optional<double> screenDpi = 120;
    struct Case {
        const char* what;
        int pixels;
        int millimetres;
        bool hasEdid;
        const char* resources;
        std::optional<double> setting;
        const char* override;
        double scale;
    };
    const Case cases[] = {
        { "a 4K laptop panel", 3840, 344, true, "", std::nullopt, "", 2 },
        { "a 1080p monitor beside it", 1920, 527, true, "", std::nullopt, "", 1 },
        { "a 2880 x 1800 panel", 2880, 330, true, "", std::nullopt, "", 2 },
        { "a made-up size without EDID counts the screen's", 3840, 344, false, "", std::nullopt, "", 1 },
        { "an EDID with an unbelievable size counts the screen's", 3840, 20, true, "", std::nullopt, "", 1 },
        { "Xft.dpi is for every monitor", 3840, 344, true, "Xft.dpi:\t96\n", std::nullopt, "", 1 },
        { "Xft.dpi is for every monitor", 1920, 527, true, "Xft.dpi:\t192\n", std::nullopt, "", 2 },
        { "the setting wins over Xft.dpi", 3840, 344, true, "Xft.dpi:\t192\n", 1, "", 1 },
        { "the setting wins over the size", 1920, 527, true, "", 1.5, "", 1.5 },
        { "an unusable setting is passed by", 3840, 344, true, "", 0, "", 2 },
        { "a setting too large is passed by", 1920, 527, true, "", 9, "", 1 },
        { "the override wins over the setting", 1920, 527, true, "", 1.5, "3", 3 },
        { "an unusable override leaves the setting", 1920, 527, true, "", 2, "none", 2 },
    };
    for (const Case& c : cases) {
        std::optional<double> dpi = DpiScale::monitorDpi(c.pixels, c.millimetres, c.hasEdid, screenDpi);
        EXPECT_EQ(DpiScale::choose(c.override, c.setting, c.resources, dpi), c.scale) << c.what;
    }
    EXPECT_EQ(DpiScale::monitorDpi(1024, 300, false, std::nullopt), std::nullopt);
}

// Without Xft.dpi, an EDID or a size the server was told, nothing tells a dense panel: the monitor's
// pixels decide, as they decide the zoom at which a world covers it, so that the icons are drawn at
// the world's scale (a 2880 x 1800 screen shows the village at 2 pixels an art pixel either way).
TEST(DpiScale, WithNoSizeToldTheMonitorsPixelsDecide)
{
    struct Told {
        int pixels;
        int millimetres;
        std::optional<double> dpi;
    };
    // Xvfb's 100 dpi and Xorg's 96 when told nothing; a size given, whatever it is, counts.
    for (Told told : { Told { 2880, 732, std::nullopt }, Told { 1920, 508, std::nullopt }, Told { 1024, 0, std::nullopt },
             Told { 2540, 254, 254.0 }, Told { 2540, 508, 127.0 } })
        EXPECT_EQ(DpiScale::serverDpi(told.pixels, told.millimetres), told.dpi) << told.pixels << " " << told.millimetres;

    struct Case {
        DpiScale::Pixels monitor;
        const char* resources;
        std::optional<double> physical;
        double scale;
    };
    const Case cases[] = {
        { { 2880, 1800 }, "", std::nullopt, 2 },
        { { 1800, 2880 }, "", std::nullopt, 2 },
        { { 2560, 1600 }, "", std::nullopt, 2 },
        { { 3840, 2160 }, "", std::nullopt, 2 },
        { { 2560, 1440 }, "", std::nullopt, 1 },
        { { 3440, 1440 }, "", std::nullopt, 1 },
        { { 1920, 1080 }, "", std::nullopt, 1 },
        { {}, "", std::nullopt, 1 },
        // A size or a choice that is known wins.
        { { 2880, 1800 }, "Xft.dpi:\t96\n", std::nullopt, 1 },
        { { 3840, 2160 }, "", 93, 1 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DpiScale::choose("", std::nullopt, c.resources, c.physical, c.monitor), c.scale)
            << c.monitor.width << "x" << c.monitor.height << " " << c.resources;
    }
}

TEST(ClickCounter, SeriesOfSameButtonNearAndSoon)
{
    struct Press {
        unsigned button;
        int x;
        int y;
        std::uint32_t time;
        int count;
    };
    const std::vector<Press> presses {
        { 1, 100, 100, 1000, 1 },
        { 1, 102, 97, 1300, 2 }, // within slop and interval
        { 1, 102, 97, 1700, 3 }, // exactly the interval after
        { 1, 102, 97, 2101, 1 }, // too late
        { 3, 102, 97, 2200, 1 }, // another button
        { 3, 107, 97, 2300, 1 }, // too far
        { 1, 5, 5, 0xFFFFFF00u, 1 },
        { 1, 5, 5, 0x00000010u, 2 }, // across the wrap of the server clock
    };
    ClickCounter counter;
    for (const Press& press : presses)
        EXPECT_EQ(counter.press(press.button, press.x, press.y, press.time), press.count) << press.time;
}

TEST(Screen, PrimaryHeightAndPixelSize)
{
    auto screen = [](Rect frame, double scale) { return Screen { frame, frame, scale, "s" }; };
    EXPECT_EQ(primaryHeight({}), 0);
    EXPECT_EQ(primaryHeight(std::vector { screen({ -100, 0, 100, 50 }, 1), screen({ 0, 0, 300, 200 }, 1) }), 200);
    EXPECT_EQ(primaryHeight(std::vector { screen({ 10, 0, 100, 50 }, 1), screen({ 0, 5, 300, 200 }, 1) }), 50);
    Screen retina = screen({ 0, 0, 1440, 900 }, 2);
    EXPECT_EQ(retina.pixelWidth(), 2880);
    EXPECT_EQ(retina.pixelHeight(), 1800);
}
