#pragma once

#include "platform/backdrop/DesktopPictureStore.h"

namespace dioravel {

// The desktop background of GNOME-family desktops, through the `gsettings` program: one
// picture for every monitor and workspace, with its dark-style variant. Both entries are
// shared by every monitor; their style is "picture-options".
class GsettingsStore final : public DesktopPictureStore {
public:
    static constexpr std::string_view schema = "org.gnome.desktop.background";
    static constexpr std::string_view lightKey = "picture-uri";
    static constexpr std::string_view darkKey = "picture-uri-dark";

    std::string_view name() const override { return "gsettings"; }
    std::string_view fillStyle() const override { return "stretched"; }
    Result<PictureEntries> read() override;
    Result<void> write(const PictureEntries& entries) override;

    // A file path as the "file://" address the store holds, and back; any other address is kept
    // as it stands, so that it can be written back unchanged.
    static std::string addressOf(const std::string& file);
    static std::string fileOf(const std::string& address);
    // A string value as gsettings prints it ('text' with backslash escapes), and back.
    static std::string quoted(std::string_view text);
    static std::optional<std::string> unquoted(std::string_view printed);
};

}
