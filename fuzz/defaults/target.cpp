/*
 * Writes the fuzz input to a settings file, opens it, and follows a few typed reads with a set and
 * a remove.
 */
#include "platform/base/Log.h"
#include "platform/files/Defaults.h"
#include "platform/files/Files.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

// A defaults file as found on disk: read, then changed, which writes it back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Runs once per process, so later inputs reuse the same path. mkdtemp replaces the X's in
    // place, which is why the pattern is a mutable string.
    static const std::filesystem::path folder = [] {
        dioravel::Log::setSink([](std::string_view) {});
        std::string pattern = (std::filesystem::temp_directory_path() / "dioravel-fuzz-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(pattern.data()));
    }();
    std::filesystem::path file = folder / "defaults.json";
    std::error_code ignored;
    // Emptied before each input, so that files left by an earlier one can't change the result.
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);
    (void)dioravel::Files::writeAtomically(file, std::string_view(reinterpret_cast<const char*>(data), size));

    dioravel::Defaults defaults(file);
    (void)defaults.string("wallpaperWorld");
    (void)defaults.number("havrelle.soundtrack.volume");
    (void)defaults.value("havrelle.desktop.positions");
    defaults.setBoolean("havrelle.autoSort", true);
    defaults.remove("wallpaperWorld");
    return 0;
}
