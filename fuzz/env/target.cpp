/*
 * Parses the fuzz input as the text of an env file and cleans the value of each pair found.
 */
#include "platform/files/EnvFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& [name, value] : dioravel::EnvFile::parse(text))
        (void)dioravel::EnvFile::cleanValue(value);
    return 0;
}
