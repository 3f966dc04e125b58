#pragma once

#include "platform/base/Result.h"

#include <filesystem>
#include <memory>

struct _XDisplay;

namespace dioravel {

struct Image;

// The X root window's picture, which window managers without a desktop of their own and
// transparent terminals show: a pixmap named by the root properties _XROOTPMAP_ID and
// ESETROOT_PMAP_ID. Ours is marked by a third property, so that a later run, also after a
// crash, knows the root still shows ours. The pixmaps outlive the connection that made them.
// One thread at a time; it has its own connection.
class RootPicture {
public:
    // The server named by DISPLAY; absent without one. `saved` is where the user's own root
    // picture is kept while ours is shown.
    static std::unique_ptr<RootPicture> open(std::filesystem::path saved);
    ~RootPicture();
    RootPicture(const RootPicture&) = delete;
    RootPicture& operator=(const RootPicture&) = delete;

    int width() const;
    int height() const;

    // Shows `picture` (the root's size, over black); before the first change the user's picture
    // is saved, unless the root already shows ours from an earlier run that saved it.
    Result<void> show(const Image& picture);
    // Puts the user's picture back while the root still shows ours; once it shows another the
    // user chose since, and the saved picture is dropped.
    Result<void> restore();
    bool showsOurs();

private:
    RootPicture(_XDisplay* connection, std::filesystem::path saved);

    _XDisplay* m_connection;
    std::filesystem::path m_saved;
};

}
