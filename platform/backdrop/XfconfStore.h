#pragma once

#include "platform/backdrop/DesktopPictureStore.h"

#include <functional>
#include <string>

namespace dioravel {

// The backdrop properties of the Xfce settings channel "xfce4-desktop", through the
// `xfconf-query` program: one entry per workspace of each monitor,
// /backdrop/screen<S>/monitor<output>/workspace<W>, holding "last-image" and "image-style". A
// choice with no style is a workspace without "image-style": writing it removes the property.
class XfconfStore final : public DesktopPictureStore {
public:
    static constexpr std::string_view channel = "xfce4-desktop";
    // "stretched": both axes scaled to the monitor.
    static constexpr std::string_view stretched = "3";

    std::string_view name() const override { return "xfconf"; }
    std::string_view fillStyle() const override { return stretched; }
    Result<PictureEntries> read() override;
    Result<void> write(const PictureEntries& entries) override;

    // The entry a property belongs to: its path, monitor and workspace; absent for a property
    // of another shape.
    struct Place {
        std::string path;
        std::string display;
        std::string space;
        std::string leaf;
    };
    static std::optional<Place> place(std::string_view property);

    // The entries of a property listing as `xfconf-query -l` prints it, one property a line,
    // with each picture property's value as `-p <property>` prints it from `valueOf`; the first
    // value that fails fails the whole.
    using ValueOf = std::function<Result<std::string>(const std::string& property)>;
    static Result<PictureEntries> entries(std::string_view listing, const ValueOf& valueOf);
};

}
