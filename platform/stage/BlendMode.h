#pragma once

namespace dioravel {

// How a sprite's pixel s (premultiplied, after tint and inherited alpha) meets the pixel d under
// it. Per channel c, with sa the source alpha, all in 0...255 and every quotient rounded to
// nearest (halves never occur: 255 is odd):
//   alpha       c' = s + d * (255 - sa) / 255                        (source over)
//   add         c' = min(255, s + d)                                 (alpha too)
//   multiply    c' = d * (s + 255 - sa) / 255                        (alpha: d's alpha stays)
//   multiplyX2  c' = min(da, d * (2 s + 255 - sa) / 255)             (alpha: d's alpha stays)
// A clear source pixel leaves d as it is in every mode; an opaque mid grey (128) under
// multiplyX2 leaves d as it is (to within 1/255).
enum class BlendMode {
    alpha,
    add,
    multiply,
    multiplyX2,
};

}
