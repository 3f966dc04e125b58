#include "core/HalfWorld/Ambient/AmbientLibrary.h"

namespace dioravel {

namespace {

// The asset library answers as an empty one until it is built: every kind then draws its own art.
class StandInLibrary final : public AmbientLibrary {
public:
    std::vector<LibrarySprite> scored(const std::vector<std::string>&, std::optional<std::string_view>, bool) const override
    {
        return {};
    }
    std::vector<TexturePtr> frames(const LibrarySprite&) const override { return {}; }
};

}

const AmbientLibrary& AmbientLibrary::shared()
{
    static const StandInLibrary library;
    return library;
}

}
