/*
 * Puts a picture on the X root window and later brings back the one it replaced. show() first
 * saves a picture that is not ours to a file, then uploads the new one as a pixmap that outlives
 * its connection and names it in root properties; restore() sends the saved file down the same
 * path. A marker property holds the id of our last pixmap, and both methods compare it with the
 * root's current one to learn whether ours still shows. An old pixmap is freed only after its
 * replacement stands.
 */
#include "platform/backdrop/RootPicture.h"

#include "platform/image/Image.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <optional>

namespace dioravel {

namespace {

// Both are written together, but only the first is read back to find the current picture.
constexpr const char* rootAtoms[] = { "_XROOTPMAP_ID", "ESETROOT_PMAP_ID" };
// Kept on the root window and not in the object, so that a later process can still recognise and
// free our pixmap.
constexpr const char* ourAtom = "_DIORAVEL_ROOT_PICTURE";

::Atom atom(::Display* connection, const char* name)
{
    // False makes the server create a name it does not know yet, which writing a property needs.
    return XInternAtom(connection, name, False);
}

std::optional<::Pixmap> pixmapProperty(::Display* connection, const char* name)
{
    ::Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(connection, DefaultRootWindow(connection), atom(connection, name), 0, 1, False,
        XA_PIXMAP, &type, &format, &count, &after, &data);
    std::optional<::Pixmap> pixmap;
    // A missing property or one of another shape fails these tests. Xlib hands over 32-bit items
    // as unsigned longs even where a long has 64 bits, hence the cast.
    if (status == Success && type == XA_PIXMAP && format == 32 && count == 1 && data)
        pixmap = ::Pixmap(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pixmap;
}

void setPixmapProperty(::Display* connection, const char* name, ::Pixmap pixmap)
{
    // Xlib also takes 32-bit items as longs, so a narrower variable would be read past its end.
    unsigned long value = pixmap;
    XChangeProperty(connection, DefaultRootWindow(connection), atom(connection, name), XA_PIXMAP, 32, PropModeReplace,
        reinterpret_cast<unsigned char*>(&value), 1);
}

// One channel of a true-colour visual: where its bits sit in a pixel.
struct Channel {
    unsigned long mask;
    int shift;
    unsigned long top;

    // A mask of 0xF800 gives shift 11 and top 31. A zero mask is kept apart because its count of
    // trailing zeros is the full width of the type, too far to shift.
    explicit Channel(unsigned long mask)
        : mask(mask)
        , shift(mask ? std::countr_zero(mask) : 0)
        , top(mask ? mask >> std::countr_zero(mask) : 0)
    {
    }
    // Rounds to the nearest step: with top 31, 128 gives (3968 + 127) / 255 = 16.
    unsigned long put(std::uint8_t value) const { return ((value * top + 127) / 255) << shift & mask; }
    std::uint8_t get(unsigned long pixel) const
    {
        // The way back also rounds: 16 of 31 gives (4080 + 15) / 31 = 132. A top of zero would
        // divide by zero.
        return top ? std::uint8_t((((pixel & mask) >> shift) * 255 + top / 2) / top) : 0;
    }
};

struct Channels {
    Channel red, green, blue;
    explicit Channels(const Visual* visual)
        : red(visual->red_mask)
        , green(visual->green_mask)
        , blue(visual->blue_mask)
    {
    }
};

// Channel packs pixels by the visual's masks, which a palette visual does not offer, so open()
// refuses such screens.
bool isTrueColour(::Display* connection)
{
    const Visual* visual = DefaultVisual(connection, DefaultScreen(connection));
    return visual->c_class == TrueColor && visual->red_mask && visual->green_mask && visual->blue_mask;
}

// A pixmap holding the picture, made on a connection of its own that is then closed with its
// resources kept, so the pixmap stays after this process ends.
Result<::Pixmap> retainedPixmap(const Image& picture)
{
    ::Display* maker = XOpenDisplay(nullptr);
    if (!maker)
        return Error { "the X server does not answer" };
    int screen = DefaultScreen(maker);
    int depth = DefaultDepth(maker, screen);
    ::Pixmap pixmap = XCreatePixmap(maker, DefaultRootWindow(maker), unsigned(picture.width), unsigned(picture.height),
        unsigned(depth));
    // Created without data, because the padded length of a row is known only once Xlib has worked
    // it out.
    XImage* image = XCreateImage(maker, DefaultVisual(maker, screen), unsigned(depth), ZPixmap, 0, nullptr,
        unsigned(picture.width), unsigned(picture.height), 32, 0);
    if (!image) {
        XCloseDisplay(maker);
        return Error { "no image of the root's depth" };
    }
    // From malloc, because XDestroyImage frees the data together with the image.
    image->data = static_cast<char*>(std::malloc(std::size_t(image->bytes_per_line) * unsigned(picture.height)));
    Channels channels(DefaultVisual(maker, screen));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* rgba = picture.pixel(x, y); // premultiplied: over black as it stands
            XPutPixel(image, x, y, channels.red.put(rgba[0]) | channels.green.put(rgba[1]) | channels.blue.put(rgba[2]));
        }
    }
    GC gc = XCreateGC(maker, pixmap, 0, nullptr);
    XPutImage(maker, pixmap, gc, image, 0, 0, 0, 0, unsigned(picture.width), unsigned(picture.height));
    XFreeGC(maker, gc);
    XDestroyImage(image);
    // Must come before the close, or the server would free the pixmap with the connection.
    // Afterwards it lasts until XKillClient is called with its id.
    XSetCloseDownMode(maker, RetainPermanent);
    XCloseDisplay(maker);
    return pixmap;
}

void showPixmap(::Display* connection, ::Pixmap pixmap)
{
    for (const char* name : rootAtoms)
        setPixmapProperty(connection, name, pixmap);
    // A new background does not repaint what is already on screen; the clear does.
    XSetWindowBackgroundPixmap(connection, DefaultRootWindow(connection), pixmap);
    XClearWindow(connection, DefaultRootWindow(connection));
}

}

std::unique_ptr<RootPicture> RootPicture::open(std::filesystem::path saved)
{
    ::Display* connection = XOpenDisplay(nullptr);
    if (!connection)
        return nullptr;
    // On refusal the connection is closed here; otherwise the object takes it over and its
    // destructor closes it.
    if (!isTrueColour(connection)) {
        XCloseDisplay(connection);
        return nullptr;
    }
    return std::unique_ptr<RootPicture>(new RootPicture(connection, std::move(saved)));
}

RootPicture::RootPicture(::Display* connection, std::filesystem::path saved)
    : m_connection(connection)
    , m_saved(std::move(saved))
{
}

RootPicture::~RootPicture()
{
    XCloseDisplay(m_connection);
}

int RootPicture::width() const { return DisplayWidth(m_connection, DefaultScreen(m_connection)); }
int RootPicture::height() const { return DisplayHeight(m_connection, DefaultScreen(m_connection)); }

bool RootPicture::showsOurs()
{
    std::optional<::Pixmap> ours = pixmapProperty(m_connection, ourAtom);
    // The marker alone is not enough, since another program may have changed the root picture
    // after us. Without a marker the answer is false even if both properties are missing.
    return ours && pixmapProperty(m_connection, rootAtoms[0]) == ours;
}

Result<void> RootPicture::show(const Image& picture)
{
    // A smaller pixmap would be repeated as tiles across the root.
    if (picture.width != width() || picture.height != height() || !picture.consistent())
        return Error { "the picture is not the root's size" };
    std::optional<::Pixmap> previous = pixmapProperty(m_connection, ourAtom);
    bool oursShown = showsOurs();
    // Saving happens only while another picture shows; otherwise our own would overwrite the saved
    // one on a second show().
    if (!oursShown) {
        previous.reset(); // a marker left while another picture was chosen names nothing of ours now
        std::error_code ignored;
        // Removed first, so that restore() cannot bring back an older picture when there is
        // nothing to save this time.
        std::filesystem::remove(m_saved, ignored);
        if (std::optional<::Pixmap> users = pixmapProperty(m_connection, rootAtoms[0])) {
            ::Window rootOfPixmap = 0;
            int x = 0, y = 0;
            unsigned width = 0, height = 0, border = 0, depth = 0;
            // A property naming a pixmap that is gone leaves nothing to save (and one logged
            // error from the process's X error handler).
            bool alive = XGetGeometry(m_connection, *users, &rootOfPixmap, &x, &y, &width, &height, &border, &depth);
            XImage* image = alive ? XGetImage(m_connection, *users, 0, 0, width, height, AllPlanes, ZPixmap) : nullptr;
            if (image) {
                Image saved = Image::blank(int(width), int(height));
                Channels channels(DefaultVisual(m_connection, DefaultScreen(m_connection)));
                for (int row = 0; row < int(height); ++row) {
                    for (int column = 0; column < int(width); ++column) {
                        unsigned long pixel = XGetPixel(image, column, row);
                        std::uint8_t* rgba = saved.pixel(column, row);
                        rgba[0] = channels.red.get(pixel);
                        rgba[1] = channels.green.get(pixel);
                        rgba[2] = channels.blue.get(pixel);
                        rgba[3] = 255;
                    }
                }
                XDestroyImage(image);
                // A failed save returns before the root has been touched, so the user's picture
                // still shows.
                if (auto written = ImageIO::writePng(m_saved, saved); !written)
                    return Error { "could not save the root picture: " + written.error().message };
            }
        }
    }
    Result<::Pixmap> pixmap = retainedPixmap(picture);
    if (!pixmap)
        return pixmap.error();
    // The root and the marker name the new pixmap before the old one is freed, so neither is left
    // with a dead id.
    showPixmap(m_connection, *pixmap);
    setPixmapProperty(m_connection, ourAtom, *pixmap);
    if (previous)
        XKillClient(m_connection, *previous); // frees our last picture
    XSync(m_connection, False);
    return {};
}

Result<void> RootPicture::restore()
{
    std::error_code ignored;
    std::optional<::Pixmap> ours = pixmapProperty(m_connection, ourAtom);
    // Another picture was chosen since ours, so it stays and the outdated save is dropped.
    if (!showsOurs()) {
        std::filesystem::remove(m_saved, ignored);
        return {};
    }
    // No file means that show() found no picture it could save.
    Result<Image> saved = std::filesystem::exists(m_saved) ? ImageIO::read(m_saved) : Result<Image>(Error {});
    if (saved) {
        Result<::Pixmap> pixmap = retainedPixmap(*saved);
        // Marker and file are still in place here, so restore() can be called again.
        if (!pixmap)
            return pixmap.error();
        // This pixmap gets no marker, so the next show() treats it as the user's and saves it
        // again.
        showPixmap(m_connection, *pixmap);
    } else {
        // The root showed no picture before ours.
        for (const char* name : rootAtoms)
            XDeleteProperty(m_connection, DefaultRootWindow(m_connection), atom(m_connection, name));
        // Deleting the properties does not change the window's background, so it is set to black
        // explicitly.
        XSetWindowBackground(m_connection, DefaultRootWindow(m_connection), BlackPixel(m_connection, DefaultScreen(m_connection)));
        XClearWindow(m_connection, DefaultRootWindow(m_connection));
    }
    XDeleteProperty(m_connection, DefaultRootWindow(m_connection), atom(m_connection, ourAtom));
    XKillClient(m_connection, *ours);
    XSync(m_connection, False);
    std::filesystem::remove(m_saved, ignored);
    return {};
}

}
