#pragma once

#include "platform/backdrop/PictureEntry.h"
#include "platform/base/Result.h"

#include <string_view>

namespace dioravel {

// A place where a Linux desktop keeps its desktop pictures. Reads and writes block while the
// store's program runs: call them off the main thread.
class DesktopPictureStore {
public:
    virtual ~DesktopPictureStore() = default;

    // Names the store in messages and in the name of its backup file.
    virtual std::string_view name() const = 0;
    // The layout that shows a picture of the monitor's own size edge to edge.
    virtual std::string_view fillStyle() const = 0;

    virtual Result<PictureEntries> read() = 0;
    // Sets the choice of every given entry that has one; the rest of the store stays as it is.
    virtual Result<void> write(const PictureEntries& entries) = 0;
};

}
