/*
 * Stands between the painters of SkyTextures and the sprites: fixed pictures pass through
 * paintedOnce and are shared by reference, while the star field and the moon give the caller a new
 * texture.
 */
#include "core/World/Sky/SkyPictures.h"

#include "core/World/Sky/SkyTextures.h"

namespace dioravel::SkyPictures {

namespace {

TexturePtr texture(const Canvas& canvas) { return Texture::make(canvas.image(), Filtering::nearest); }

std::vector<TexturePtr> texture(const std::vector<Canvas>& canvases)
{
    std::vector<TexturePtr> made;
    made.reserve(canvases.size());
    for (const Canvas& canvas : canvases)
        made.push_back(texture(canvas));
    return made;
}

// The painter is a template argument, so each one has its own instantiation and its own static.
// Its return type, one canvas or several, picks the overload of texture and with it the type that
// is kept.
template<auto paint>
const auto& paintedOnce()
{
    static const auto made = texture(paint());
    return made;
}

}

const TexturePtr& twinkle() { return paintedOnce<SkyTextures::twinkle>(); }
const TexturePtr& shootingStar() { return paintedOnce<SkyTextures::shootingStar>(); }
const TexturePtr& sun() { return paintedOnce<SkyTextures::sun>(); }
const std::vector<TexturePtr>& clouds() { return paintedOnce<SkyTextures::clouds>(); }
const std::vector<TexturePtr>& fogBanks() { return paintedOnce<SkyTextures::fogBanks>(); }
const std::vector<TexturePtr>& cloudShadows() { return paintedOnce<SkyTextures::cloudShadows>(); }
TexturePtr stars(int cols, int rows, std::optional<SkyTextures::StarHole> hole) { return texture(SkyTextures::stars(cols, rows, hole)); }
TexturePtr moon(double phase) { return texture(SkyTextures::moon(phase)); }

}
