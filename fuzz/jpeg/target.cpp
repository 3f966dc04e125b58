/*
 * Runs the fuzz input through the full JPEG decode, the decode fitted to 64 and the Exif
 * orientation reader.
 */
#include "platform/image/JpegCodec.h"
#include "platform/image/Orientation.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)dioravel::JpegCodec::decode({ data, size });
    (void)dioravel::JpegCodec::decodeFitted({ data, size }, 64);
    (void)dioravel::Orientation::exifOrientation({ data, size });
    return 0;
}
