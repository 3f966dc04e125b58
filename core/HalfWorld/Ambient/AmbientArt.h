#pragma once

#include "core/Primitives/Canvas.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/Texture.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

class AmbientLibrary;

// The frames of every kind of ambient sprite: a hand-made sprite of the asset library for the
// kinds that may have one, brought to world pixels and within the kind's height; else the kind's
// own drawing. Each kind is looked up or drawn once and kept for the life of the cache. Main
// thread only.
class AmbientArt {
public:
    using Drawing = std::function<std::vector<Canvas>()>;

    // How library art of a kind is shown: world pixels per asset pixel, and the anchor in unit
    // coordinates (y up).
    struct Fit {
        double scale = 1;
        Point anchor;
    };

    explicit AmbientArt(const AmbientLibrary& library);

    // The process's cache over the program's library.
    static AmbientArt& shared();

    // The kind's frames; never empty when the drawing gives at least one canvas. make runs at
    // most once per kind, and only when the library has nothing for it.
    const std::vector<TexturePtr>& frames(std::string_view kind, const Drawing& make);
    // The fit of a kind that got library art; none for drawn art.
    std::optional<Fit> fit(std::string_view kind) const;

    // The canvases as nearest-filtered textures.
    static std::vector<TexturePtr> textures(const std::vector<Canvas>& canvases);

private:
    std::optional<std::vector<TexturePtr>> fromLibrary(std::string_view kind);

    const AmbientLibrary& m_library;
    std::map<std::string, std::vector<TexturePtr>, std::less<>> m_cache;
    std::map<std::string, Fit, std::less<>> m_fits;
};

}
