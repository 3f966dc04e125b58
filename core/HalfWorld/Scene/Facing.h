#pragma once

#include <optional>

namespace dioravel {

// Where the top-down avatar looks: down faces the viewer, up faces away.
enum class Facing { down,
    up,
    left,
    right };

// 0 to 3 in the order above; none for any other number.
inline std::optional<Facing> facingFromRaw(int raw)
{
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return Facing(raw);
}

inline bool isHorizontal(Facing facing) { return facing == Facing::left || facing == Facing::right; }

}
