/*
 * Inflates a raw stream through zlib in steps of up to 64 KiB, growing the output until the stream
 * ends, fails or reaches the cap.
 */
#include "core/HalfWorld/Baked/RawInflate.h"

#include <algorithm>
#include <limits>
#include <zlib.h>

namespace dioravel {

namespace {

constexpr int rawWindowBits = -15;
constexpr std::size_t chunk = 1 << 16;

struct Inflater {
    z_stream stream {};
    // Set only after inflateInit2 succeeds, so the destructor frees zlib's state on the later
    // return paths but leaves a stream that did not start alone.
    bool open = false;
    ~Inflater()
    {
        if (open)
            inflateEnd(&stream);
    }
};

}

Result<std::vector<std::uint8_t>> rawInflate(std::span<const std::uint8_t> compressed, std::size_t cap)
{
    if (compressed.size() > std::numeric_limits<uInt>::max())
        return Error { "compressed data too large" };
    Inflater inflater;
    if (inflateInit2(&inflater.stream, rawWindowBits) != Z_OK)
        return Error { "inflate could not start" };
    inflater.open = true;
    inflater.stream.next_in = const_cast<Bytef*>(compressed.data());
    inflater.stream.avail_in = uInt(compressed.size());

    std::vector<std::uint8_t> out;
    for (;;) {
        // With 65536 bytes out and a cap of 100000 the next step gets 34464; a cap of 0 fails here
        // at once.
        std::size_t room = std::min(chunk, cap - out.size());
        if (room == 0)
            return Error { "inflates to more than " + std::to_string(cap) + " bytes" };
        std::size_t before = out.size();
        out.resize(before + room);
        inflater.stream.next_out = out.data() + before;
        inflater.stream.avail_out = uInt(room);
        int status = inflate(&inflater.stream, Z_NO_FLUSH);
        out.resize(before + room - inflater.stream.avail_out);
        if (status == Z_STREAM_END)
            return out;
        // Z_BUF_ERROR means no progress was possible; with no input left either, the stream was
        // cut short.
        if (status == Z_BUF_ERROR && inflater.stream.avail_in == 0)
            return Error { "the stream ends early" };
        if (status != Z_OK && status != Z_BUF_ERROR)
            return Error { "corrupt stream" };
    }
}

}
