#include "core/HalfWorld/Ambient/AmbientArt.h"

#include "core/HalfWorld/Ambient/AmbientLibrary.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <array>

namespace dioravel {

namespace {

// A kind the library may draw: the category searched first, the query tags (the first is the
// kind's own) and the height in world pixels above which half as much again shrinks the art.
struct LibraryKind {
    std::string_view kind;
    std::string_view category;
    std::array<std::string_view, 2> tags;
    double maxBase;
};

constexpr LibraryKind libraryKinds[] = {
    { "bird", "creature", { "bird", "flying" }, 6 },
    { "hawk", "creature", { "hawk", "flying" }, 8 },
    { "firefly", "creature", { "firefly", {} }, 5 },
    { "butterfly", "creature", { "butterfly", {} }, 7 },
    { "dragonfly", "creature", { "dragonfly", {} }, 5 },
    { "duck", "creature", { "duck", {} }, 9 },
    { "rabbit", "creature", { "rabbit", {} }, 10 },
    { "hare", "creature", { "hare", {} }, 10 },
    { "deer", "creature", { "deer", {} }, 18 },
    { "smoke", "effect", { "smoke", {} }, 14 },
    { "tumbleweed", "effect", { "tumbleweed", {} }, 10 },
    { "ripple", "effect", { "ripple", {} }, 6 },
};

const LibraryKind* libraryKind(std::string_view kind)
{
    for (const LibraryKind& row : libraryKinds) {
        if (row.kind == kind)
            return &row;
    }
    return nullptr;
}

// The whole factor that brings art of this height in world pixels within half as much again as
// the kind's height; 8 at most.
int shrink(double base, double limit)
{
    for (int n = 1; n < 8; ++n) {
        if (base / n <= limit)
            return n;
    }
    return 8;
}

}

AmbientArt::AmbientArt(const AmbientLibrary& library)
    : m_library(library)
{
}

AmbientArt& AmbientArt::shared()
{
    static AmbientArt art(AmbientLibrary::shared());
    return art;
}

std::vector<TexturePtr> AmbientArt::textures(const std::vector<Canvas>& canvases)
{
    std::vector<TexturePtr> made;
    made.reserve(canvases.size());
    for (const Canvas& canvas : canvases)
        made.push_back(Texture::make(canvas.image(), Filtering::nearest));
    return made;
}

const std::vector<TexturePtr>& AmbientArt::frames(std::string_view kind, const Drawing& make)
{
    if (auto kept = m_cache.find(kind); kept != m_cache.end())
        return kept->second;
    std::vector<TexturePtr> made;
    if (auto library = fromLibrary(kind))
        made = std::move(*library);
    else
        made = textures(make());
    return m_cache.emplace(std::string(kind), std::move(made)).first->second;
}

std::optional<AmbientArt::Fit> AmbientArt::fit(std::string_view kind) const
{
    if (auto found = m_fits.find(kind); found != m_fits.end())
        return found->second;
    return std::nullopt;
}

std::optional<std::vector<TexturePtr>> AmbientArt::fromLibrary(std::string_view kind)
{
    const LibraryKind* row = libraryKind(kind);
    if (!row)
        return std::nullopt;
    std::vector<std::string> tags;
    for (std::string_view tag : row->tags) {
        if (!tag.empty())
            tags.emplace_back(tag);
    }
    const std::string_view primary = row->tags[0];
    // An asset sharing only a secondary tag ("flying" without "bird") is never taken; its id
    // counts as one of its tags.
    auto withPrimary = [&](std::optional<std::string_view> category) -> std::optional<LibrarySprite> {
        for (const LibrarySprite& sprite : m_library.scored(tags, category, true)) {
            auto isPrimary = [&](const std::string& tag) { return Text::lowercased(tag) == primary; };
            if (isPrimary(sprite.id) || std::ranges::any_of(sprite.tags, isPrimary))
                return sprite;
        }
        return std::nullopt;
    };
    std::optional<LibrarySprite> sprite = withPrimary(row->category);
    if (!sprite)
        sprite = withPrimary(std::nullopt);
    if (!sprite)
        return std::nullopt;
    std::vector<TexturePtr> frames = m_library.frames(*sprite);
    if (frames.empty())
        return std::nullopt;
    const int scale = sprite->scale < 2 ? 1 : sprite->scale;
    const double base = double(sprite->height) / scale;
    const int n = shrink(base, 1.5 * row->maxBase);
    m_fits[std::string(kind)] = Fit { 1.0 / (n * scale),
        { sprite->anchorX / std::max(sprite->width, 1), 1 - sprite->anchorY / std::max(sprite->height, 1) } };
    return frames;
}

}
