/*
 * Answers ambient life's questions about hand-made sprites from the process's asset library: the
 * ranking comes back as self-contained LibrarySprite values, and frames are fetched later by the
 * id in one of them.
 */
#include "core/HalfWorld/Ambient/AmbientLibrary.h"

#include "core/HalfWorld/Library/AssetLibrary.h"

namespace dioravel {

namespace {

// The program's asset library, as the process holds it at each question.
class ProcessLibrary final : public AmbientLibrary {
public:
    std::vector<LibrarySprite> scored(const std::vector<std::string>& tags, std::optional<std::string_view> category, bool requireTag) const override
    {
        // Kept for the whole call so the library stays alive while its assets are read.
        std::shared_ptr<const AssetLibrary> library = AssetLibrary::shared();
        std::vector<LibrarySprite> sprites;
        for (const AssetLibrary::Scored& found : library->scored(tags, {}, {}, category, requireTag)) {
            const LibraryAsset& asset = *found.asset;
            sprites.push_back({ asset.id, asset.category, asset.tags, int(asset.size.w), int(asset.size.h), asset.anchor.x, asset.anchor.y,
                int(asset.scale) });
        }
        return sprites;
    }

    std::vector<TexturePtr> frames(const LibrarySprite& sprite) const override
    {
        std::shared_ptr<const AssetLibrary> library = AssetLibrary::shared();
        // A LibrarySprite holds no pointer to its asset, so the id is looked up anew; no match
        // gives an empty list.
        const LibraryAsset* asset = library->asset(sprite.id);
        return asset ? library->frames(*asset) : std::vector<TexturePtr> {};
    }
};

}

const AmbientLibrary& AmbientLibrary::shared()
{
    static const ProcessLibrary library;
    return library;
}

}
