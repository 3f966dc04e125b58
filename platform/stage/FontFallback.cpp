#include "platform/stage/FontFallback.h"

#include "platform/text/Text.h"

#include <fontconfig/fontconfig.h>

namespace dioravel {

namespace {

// Scalars a font need not have a glyph for: joiners, variation and tag selectors shape away.
bool isInvisibleJoiner(char32_t scalar)
{
    return scalar == 0x200C || scalar == 0x200D || (scalar >= 0xFE00 && scalar <= 0xFE0F) || (scalar >= 0xE0000 && scalar <= 0xE0FFF);
}

bool isColourFont(FcPattern* font)
{
    FcBool colour = FcFalse;
    return FcPatternGetBool(font, FC_COLOR, 0, &colour) == FcResultMatch && colour;
}

}

FontFallback::FontFallback(std::string_view pattern)
{
    if (!FcInit())
        return;
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(std::string(pattern).c_str()));
    if (!wanted)
        return;
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    // Untrimmed: a colour emoji font adds nothing to the coverage of a font with monochrome emoji,
    // and would be trimmed away.
    m_fonts = FcFontSort(nullptr, wanted, FcFalse, nullptr, &result);
    FcPatternDestroy(wanted);
}

FontFallback::~FontFallback()
{
    if (m_fonts)
        FcFontSetDestroy(m_fonts);
}

FontFile FontFallback::fileAt(std::size_t index) const
{
    FcPattern* font = m_fonts->fonts[index];
    FcChar8* path = nullptr;
    int face = 0;
    FcPatternGetString(font, FC_FILE, 0, &path);
    FcPatternGetInteger(font, FC_INDEX, 0, &face);
    return { path ? reinterpret_cast<const char*>(path) : "", face };
}

std::optional<FontFile> FontFallback::primary() const
{
    if (!m_fonts || m_fonts->nfont < 1)
        return std::nullopt;
    return fileAt(0);
}

std::optional<std::size_t> FontFallback::find(std::u32string_view scalars, bool colourOnly) const
{
    for (int k = 0; k < m_fonts->nfont; ++k) {
        FcPattern* font = m_fonts->fonts[k];
        FcCharSet* charset = nullptr;
        if ((colourOnly && !isColourFont(font)) || FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch)
            continue;
        bool all = true;
        for (char32_t scalar : scalars)
            all = all && (isInvisibleJoiner(scalar) || FcCharSetHasChar(charset, scalar));
        if (all)
            return std::size_t(k);
    }
    return std::nullopt;
}

std::optional<FontFile> FontFallback::fontFor(std::string_view character)
{
    if (auto known = m_chosen.find(character); known != m_chosen.end())
        return known->second;
    std::optional<FontFile> chosen = primary();
    if (chosen) {
        std::u32string scalars = Text::decodeUtf8(character);
        std::optional<std::size_t> index = Text::isEmojiCharacter(character) ? find(scalars, true) : std::nullopt;
        if (!index)
            index = find(scalars, false);
        // A character none can show whole shows its first scalar's font, the rest as boxes.
        if (!index && !scalars.empty())
            index = find(std::u32string_view(scalars).substr(0, 1), false);
        if (index)
            chosen = fileAt(*index);
    }
    // The names of a Desktop repeat few characters: the cache stays small.
    m_chosen.emplace(std::string(character), chosen);
    return chosen;
}

}
