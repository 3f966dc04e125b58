/*
 * Decodes the fuzz input as a TIFF and drops the result.
 */
#include "platform/image/TiffReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)dioravel::TiffReader::decode({ data, size });
    return 0;
}
