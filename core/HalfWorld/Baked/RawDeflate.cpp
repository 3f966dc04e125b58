/*
 * Compresses a buffer in a single zlib call, sizing the output for the worst case first and
 * trimming it to the bytes written afterwards.
 */
#include "core/HalfWorld/Baked/RawDeflate.h"

#include <limits>
#include <zlib.h>

namespace dioravel {

Result<std::vector<std::uint8_t>> rawDeflate(std::span<const std::uint8_t> data)
{
    if (data.size() > std::numeric_limits<uInt>::max())
        return Error { "data too large to compress in one stream" };
    z_stream stream {};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return Error { "deflate could not start" };
    // deflateBound is the worst case for this stream's settings, so the one Z_FINISH call below
    // has room to end even when the data does not shrink.
    std::vector<std::uint8_t> out(deflateBound(&stream, uLong(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        return Error { "deflate did not finish" };
    return out;
}

}
