/*
 * Parses the fuzz input as the text of a user-dirs file, with a fixed /home/someone path.
 */
#include "platform/desktop/DesktopFolder.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)dioravel::DesktopFolder::parseUserDirs(text, "/home/someone");
    return 0;
}
