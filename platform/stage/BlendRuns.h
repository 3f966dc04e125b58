#pragma once

#include "platform/image/Image.h"
#include "platform/stage/BlendMode.h"
#include "platform/stage/Damage.h"
#include "platform/stage/KeptSamples.h"
#include "platform/stage/Texture.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Runs of premultiplied RGBA8 samples onto as many target pixels, each sample first times
// alpha / 255 (rounded): the arithmetic of PixelMath::blend after an untinted Shade, eight pixels
// at a time in AVX2 registers where the processor has them, else in loops over bytes that the
// compiler vectorises. Clear samples (alpha 0) change nothing, whatever their colour bytes hold.
namespace dioravel::BlendRuns {

// Laid over: out = s + round(out x (255 - s.alpha) / 255).
void over(const std::uint8_t* samples, int count, std::uint8_t* target, unsigned alpha);
// Added: out = min(255, s + out).
void add(const std::uint8_t* samples, int count, std::uint8_t* target, unsigned alpha);
// The same, always in the loops over bytes, to hold the two ways to the same bytes.
void overPortable(const std::uint8_t* samples, int count, std::uint8_t* target, unsigned alpha);
void addPortable(const std::uint8_t* samples, int count, std::uint8_t* target, unsigned alpha);
// The same with the samples given as indices into a palette of pixels, each read as a word of
// its four bytes: out = the blend of palette[indices[i]]. Indices are read eight at a time, so
// the indexPadding past a run's last must be readable too (they are not looked up).
constexpr int indexPadding = 7;
void over(const std::uint8_t* indices, const std::uint32_t* palette, int count, std::uint8_t* target, unsigned alpha);
void over(const std::uint16_t* indices, const std::uint32_t* palette, int count, std::uint8_t* target, unsigned alpha);
void add(const std::uint8_t* indices, const std::uint32_t* palette, int count, std::uint8_t* target, unsigned alpha);
void add(const std::uint16_t* indices, const std::uint32_t* palette, int count, std::uint8_t* target, unsigned alpha);
void overPortable(const std::uint8_t* indices, const std::uint32_t* palette, int count, std::uint8_t* target, unsigned alpha);
void overPortable(const std::uint16_t* indices, const std::uint32_t* palette, int count, std::uint8_t* target, unsigned alpha);
void addPortable(const std::uint8_t* indices, const std::uint32_t* palette, int count, std::uint8_t* target, unsigned alpha);
void addPortable(const std::uint16_t* indices, const std::uint32_t* palette, int count, std::uint8_t* target, unsigned alpha);
// One pixel that is not clear blended onto count pixels in any mode, as PixelMath::blend does.
void fill(BlendMode mode, const std::uint8_t* pixel, int count, std::uint8_t* target);
// Kept samples whose origin lies right and down of the target's, inside clip boxes that do not
// overlap, laid over or added as the runs above blend them: every box, row and run walked in one
// call (an item meets many small boxes of damage), the samples of a palette shaded once for all
// the pixels that show them. Kept samples are never clear.
void overKept(const KeptSamples& kept, int right, int down, std::span<const PixelBox> clips, Image& target, unsigned alpha);
void addKept(const KeptSamples& kept, int right, int down, std::span<const PixelBox> clips, Image& target, unsigned alpha);
void overKeptPortable(const KeptSamples& kept, int right, int down, std::span<const PixelBox> clips, Image& target, unsigned alpha);
void addKeptPortable(const KeptSamples& kept, int right, int down, std::span<const PixelBox> clips, Image& target, unsigned alpha);
// The texels under each of `count` columns (texel x lies 4 x bytes on) of texture rows `rows`,
// row y `rowBytes` past `texels`, onto as many target rows `stride` bytes apart, laid over or
// added as the runs above blend them: all the rows of a stretched part in one call, the columns
// the same for each.
void overColumns(const std::uint8_t* texels, std::ptrdiff_t rowBytes, std::span<const int> rows, const int* columns, int count,
    std::uint8_t* target, std::ptrdiff_t stride, unsigned alpha);
void addColumns(const std::uint8_t* texels, std::ptrdiff_t rowBytes, std::span<const int> rows, const int* columns, int count,
    std::uint8_t* target, std::ptrdiff_t stride, unsigned alpha);
void overColumnsPortable(const std::uint8_t* texels, std::ptrdiff_t rowBytes, std::span<const int> rows, const int* columns, int count,
    std::uint8_t* target, std::ptrdiff_t stride, unsigned alpha);
void addColumnsPortable(const std::uint8_t* texels, std::ptrdiff_t rowBytes, std::span<const int> rows, const int* columns, int count,
    std::uint8_t* target, std::ptrdiff_t stride, unsigned alpha);
// Texels first ... first + count - 1 of texture rows `rows` onto as many target rows `stride` bytes
// apart, laid over or added as the runs above blend them: all the rows of a sprite inside a box
// in one call, clear runs passed over, opaque ones laid over at alpha 255 copied.
void overTextureRows(const Texture& texture, std::span<const int> rows, int first, int count, std::uint8_t* target, std::ptrdiff_t stride,
    unsigned alpha);
void addTextureRows(const Texture& texture, std::span<const int> rows, int first, int count, std::uint8_t* target, std::ptrdiff_t stride,
    unsigned alpha);
// `rows` rows of `count` pixels copied, each row `fromStride` and `intoStride` bytes past the one
// before.
void copyRows(const std::uint8_t* from, std::ptrdiff_t fromStride, int count, int rows, std::uint8_t* into, std::ptrdiff_t intoStride);
// The pixels of boxes of one image copied into the same boxes of another of the same size.
void copyBoxes(const Image& from, Image& into, std::span<const PixelBox> boxes);
// Words of premultiplied pixels each byte times alpha / 255, rounded, into `out`.
void shadeWords(const std::uint32_t* words, std::size_t count, unsigned alpha, std::uint32_t* out);

}
