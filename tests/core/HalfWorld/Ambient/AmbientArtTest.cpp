#include "core/HalfWorld/Ambient/AmbientArt.h"
#include "core/HalfWorld/Ambient/AmbientLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace dioravel {
namespace {

// A library of fixed sprites, ranked as the real one ranks them: three points per query tag
// carried (the id counts as a tag), ties by id. Each frame list is one texture per sprite.
class FixedLibrary final : public AmbientLibrary {
public:
    std::vector<LibrarySprite> sprites;
    mutable int queries = 0;

    std::vector<LibrarySprite> scored(const std::vector<std::string>& tags, std::optional<std::string_view> category, bool requireTag) const override
    {
        ++queries;
        std::vector<std::pair<int, LibrarySprite>> ranked;
        for (const LibrarySprite& sprite : sprites) {
            if (category && sprite.category != *category)
                continue;
            int score = 0;
            for (const std::string& tag : tags) {
                if (sprite.id == tag || std::ranges::find(sprite.tags, tag) != sprite.tags.end())
                    score += 3;
            }
            if (requireTag && score == 0)
                continue;
            ranked.emplace_back(score, sprite);
        }
        std::ranges::stable_sort(ranked, [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second.id < b.second.id; });
        std::vector<LibrarySprite> out;
        for (auto& [score, sprite] : ranked)
            out.push_back(sprite);
        return out;
    }

    std::vector<TexturePtr> frames(const LibrarySprite& sprite) const override
    {
        if (sprite.width == 0)
            return {};
        return { texture(sprite.id) };
    }

    TexturePtr texture(const std::string& id) const
    {
        auto& made = m_textures[id];
        if (!made)
            made = Texture::make(Canvas(1, 1).image(), Filtering::nearest);
        return made;
    }

private:
    mutable std::map<std::string, TexturePtr> m_textures;
};

LibrarySprite sprite(std::string id, std::string category, std::vector<std::string> tags, int w, int h, int scale = 1, double ax = 0, double ay = 0)
{
    return { std::move(id), std::move(category), std::move(tags), w, h, ax, ay, scale };
}

std::vector<Canvas> drawn() { return { Canvas(2, 2) }; }

TEST(AmbientArt, LibraryArtIsShrunkByWholeFactorsAndAnchored)
{
    struct Case {
        const char* kind;
        LibrarySprite asset;
        double scale;
        Point anchor;
    };
    const Case cases[] = {
        // 40 high at scale 2 is 20 world pixels; a bird may be 9: 20/2 is still above, 20/3 is not.
        { "bird", sprite("b", "creature", { "bird" }, 16, 40, 2), 1.0 / 6, { 0, 1 } },
        // 200 high: even an eighth stays above the limit; eighth it is.
        { "bird", sprite("b", "creature", { "bird" }, 16, 200), 1.0 / 8, { 0, 1 } },
        { "deer", sprite("d", "creature", { "deer" }, 16, 12, 1, 8, 12), 1, { 0.5, 0 } },
        // A scale below 2 counts as 1.
        { "duck", sprite("k", "creature", { "duck" }, 9, 9, 0), 1, { 0, 1 } },
    };
    for (const Case& c : cases) {
        FixedLibrary library;
        library.sprites = { c.asset };
        AmbientArt art(library);
        EXPECT_EQ(art.frames(c.kind, drawn).front(), library.texture(c.asset.id)) << c.kind;
        ASSERT_TRUE(art.fit(c.kind)) << c.kind;
        EXPECT_DOUBLE_EQ(art.fit(c.kind)->scale, c.scale) << c.kind << " " << c.asset.height;
        EXPECT_EQ(art.fit(c.kind)->anchor, c.anchor) << c.kind;
    }
}

TEST(AmbientArt, TakesTheBestAssetCarryingTheKindsOwnTag)
{
    FixedLibrary library;
    library.sprites = {
        sprite("plain", "creature", { "bird" }, 5, 5),
        sprite("winged", "creature", { "bird", "flying" }, 5, 5),
        sprite("kite", "creature", { "flying" }, 5, 5), // only the secondary tag: never a bird
        sprite("fx-bird", "effect", { "bird" }, 5, 5),
        sprite("smoke", "effect", {}, 5, 5), // its id is its tag
        sprite("rabbit-sheet", "creature", { "rabbit" }, 0, 0), // yields no frames
    };
    AmbientArt art(library);
    EXPECT_EQ(art.frames("bird", drawn).front(), library.texture("winged"));
    EXPECT_EQ(art.frames("smoke", drawn).front(), library.texture("smoke"));

    // Another category only when the kind's own has nothing.
    FixedLibrary effects;
    effects.sprites = { sprite("fx-bird", "effect", { "bird" }, 5, 5), sprite("kite", "creature", { "flying" }, 5, 5) };
    AmbientArt fallback(effects);
    EXPECT_EQ(fallback.frames("bird", drawn).front(), effects.texture("fx-bird"));
    EXPECT_EQ(effects.queries, 2);

    // No frames, no asset, or a kind the library never draws: the drawing, without a fit.
    int drawings = 0;
    auto counted = [&] {
        ++drawings;
        return drawn();
    };
    for (const char* kind : { "rabbit", "hawk", "heat-shimmer", "shadow7x2", "butterfly-2" }) {
        EXPECT_EQ(art.frames(kind, counted).size(), 1u) << kind;
        EXPECT_FALSE(art.fit(kind)) << kind;
    }
    EXPECT_EQ(drawings, 5);
}

TEST(AmbientArt, EachKindIsLookedUpAndDrawnOnce)
{
    FixedLibrary library;
    AmbientArt art(library);
    int drawings = 0;
    auto counted = [&] {
        ++drawings;
        return std::vector<Canvas> { Canvas(3, 1), Canvas(3, 1) };
    };
    const std::vector<TexturePtr> first = art.frames("hawk", counted);
    int queries = library.queries;
    EXPECT_EQ(art.frames("hawk", counted), first);
    EXPECT_EQ(drawings, 1);
    EXPECT_EQ(library.queries, queries) << "the second request is a lookup";
    EXPECT_EQ(queries, 2) << "with and without the category";

    library.queries = 0;
    art.frames("heat-shimmer", counted);
    art.frames("shadow4x2", counted);
    EXPECT_EQ(library.queries, 0) << "kinds without library art never ask it";
}

}
}
