#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _FcFontSet;

namespace dioravel {

// Where one font lives: a file and the face's index in it.
struct FontFile {
    std::string path;
    int index = 0;

    auto operator<=>(const FontFile&) const = default;
};

// The system's fonts in fontconfig's order of preference for one pattern ("DejaVu Sans:bold"),
// and for each character the first of them that has all its glyphs: the system's own choice and
// fallback. Characters shown as emoji look first among the colour fonts. Not thread-safe.
class FontFallback {
public:
    explicit FontFallback(std::string_view pattern);
    ~FontFallback();
    FontFallback(const FontFallback&) = delete;
    FontFallback& operator=(const FontFallback&) = delete;

    // The font the pattern names best; none when the system has no fonts.
    std::optional<FontFile> primary() const;
    // The font for one character (a grapheme cluster); the primary when none has it.
    std::optional<FontFile> fontFor(std::string_view character);

private:
    std::optional<std::size_t> find(std::u32string_view scalars, bool colourOnly) const;
    FontFile fileAt(std::size_t index) const;

    _FcFontSet* m_fonts = nullptr;
    std::map<std::string, std::optional<FontFile>, std::less<>> m_chosen;
};

}
