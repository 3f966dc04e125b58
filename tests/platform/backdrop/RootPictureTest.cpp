/*
 * Tests showing a picture on the X root window and putting the user's own back, against a virtual
 * X server started for the test. One helper plays the user's picture setter, another reads back
 * the colour the root names, both over connections of their own, so the checks rest on the
 * server's state. The stages run in order, since each starts from the root window and the saved
 * file that the one before left.
 */
#include "platform/backdrop/RootPicture.h"
#include "platform/image/Image.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

// After the test framework, whose names Xlib's macros would change.
#include "platform/display/x11/ErrorTrap.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace dioravel::testing {
namespace {

constexpr int width = 48;
constexpr int height = 32;

Image filled(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    Image image = Image::blank(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* rgba = image.pixel(x, y);
            rgba[0] = red;
            rgba[1] = green;
            rgba[2] = blue;
            // Opaque, as the picture read back from the saved file is expected to equal one made
            // here.
            rgba[3] = 255;
        }
    }
    return image;
}

// What a picture setter of the user's would do: a kept pixmap of one colour named on the root.
void setUsersPicture(unsigned long colour)
{
    ::Display* setter = XOpenDisplay(nullptr);
    // This ends only the helper, not the test, so the callers wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_NE(setter, nullptr);
    ::Window root = DefaultRootWindow(setter);
    ::Pixmap pixmap = XCreatePixmap(setter, root, width, height, unsigned(DefaultDepth(setter, DefaultScreen(setter))));
    GC gc = XCreateGC(setter, pixmap, 0, nullptr);
    XSetForeground(setter, gc, colour);
    XFillRectangle(setter, pixmap, gc, 0, 0, width, height);
    XFreeGC(setter, gc);
    for (const char* name : { "_XROOTPMAP_ID", "ESETROOT_PMAP_ID" }) {
        // Xlib takes items of format 32 as longs, even where a long has 64 bits.
        unsigned long value = pixmap;
        XChangeProperty(setter, root, XInternAtom(setter, name, False), XA_PIXMAP, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(&value), 1);
    }
    // Without this the server would free the pixmap when the connection closes, and the root would
    // name one that is gone.
    XSetCloseDownMode(setter, RetainPermanent);
    XCloseDisplay(setter);
}

// The colour at the middle of the pixmap the root names, as 0xRRGGBB.
unsigned long rootColour()
{
    ::Display* observer = XOpenDisplay(nullptr);
    ::Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(observer, DefaultRootWindow(observer), XInternAtom(observer, "_XROOTPMAP_ID", False), 0, 1,
        False, XA_PIXMAP, &type, &format, &count, &after, &data);
    // Stays the answer when the root names no pixmap; no check below expects it.
    unsigned long colour = 0xdead;
    if (type == XA_PIXMAP && count == 1) {
        XImage* image = XGetImage(observer, *reinterpret_cast<::Pixmap*>(data), width / 2, height / 2, 1, 1, AllPlanes, ZPixmap);
        colour = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
    }
    if (data)
        XFree(data);
    XCloseDisplay(observer);
    return colour;
}

TEST(RootPicture, ShowsOursAndPutsTheUsersBackUnlessTheyChoseAnother)
{
    if (!test::XvfbServer::available())
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    test::XvfbServer server(width, height);
    ASSERT_TRUE(server.running()) << server.failure();
    // Has to come before the connections below, as XOpenDisplay(nullptr) takes the server's name
    // from DISPLAY.
    test::ScopedEnv display("DISPLAY", server.name());
    test::TempFolder folder;
    std::filesystem::path saved = folder / "root-picture.png";
    ::Display* handlerConnection = XOpenDisplay(nullptr);
    ErrorTrap::installHandler();

    // An orderly run.
    ASSERT_NO_FATAL_FAILURE(setUsersPicture(0x2040a0));
    auto root = RootPicture::open(saved);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->width(), width);
    ASSERT_TRUE(root->show(filled(200, 10, 10)).ok());
    EXPECT_EQ(rootColour(), 0xc80a0au);
    // Showing a second picture must not save our first one as the user's: the file still has to
    // hold 0x20, 0x40, 0xa0.
    ASSERT_TRUE(root->show(filled(10, 200, 10)).ok());
    EXPECT_EQ(rootColour(), 0x0ac80au);
    EXPECT_EQ(ImageIO::read(saved).value(), filled(0x20, 0x40, 0xa0));
    ASSERT_TRUE(root->restore().ok());
    EXPECT_EQ(rootColour(), 0x2040a0u);
    EXPECT_FALSE(std::filesystem::exists(saved));

    // A run that ended without restoring: the next one keeps the saved picture and puts it back.
    ASSERT_TRUE(root->show(filled(200, 10, 10)).ok());
    // The new object is opened before the assignment drops the old one, on which restore() was not
    // called after its last show().
    root = RootPicture::open(saved);
    ASSERT_TRUE(root->show(filled(10, 10, 200)).ok());
    ASSERT_TRUE(root->restore().ok());
    EXPECT_EQ(rootColour(), 0x2040a0u);

    // The user picks another picture while ours is shown: it stays.
    ASSERT_TRUE(root->show(filled(200, 10, 10)).ok());
    ASSERT_NO_FATAL_FAILURE(setUsersPicture(0x00ff00));
    EXPECT_FALSE(root->showsOurs());
    // Restoring succeeds though it leaves the root alone, and the saved file goes all the same.
    ASSERT_TRUE(root->restore().ok());
    EXPECT_EQ(rootColour(), 0x00ff00u);
    EXPECT_FALSE(std::filesystem::exists(saved));

    EXPECT_FALSE(root->show(Image::blank(width + 1, height)).ok());
    XCloseDisplay(handlerConnection);
}

}
}
