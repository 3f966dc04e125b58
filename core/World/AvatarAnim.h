#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace dioravel {

// The required animations, in validation, loading and placeholder-sheet row order. Their names
// are manifest keys and appear in messages.
enum class AvatarAnim { idle,
    walk,
    run,
    sit,
    jump,
    climb };
enum class AvatarDirection { south,
    east,
    north,
    west };
enum class AvatarAction { grab,
    carry,
    drop };

inline constexpr std::array<AvatarAnim, 6> allAvatarAnims { AvatarAnim::idle, AvatarAnim::walk, AvatarAnim::run,
    AvatarAnim::sit, AvatarAnim::jump, AvatarAnim::climb };
inline constexpr std::array<AvatarAction, 3> allAvatarActions { AvatarAction::grab, AvatarAction::carry, AvatarAction::drop };

constexpr std::string_view name(AvatarAnim anim)
{
    constexpr std::array<std::string_view, 6> names { "idle", "walk", "run", "sit", "jump", "climb" };
    return names[std::size_t(anim)];
}

constexpr std::string_view name(AvatarDirection direction)
{
    constexpr std::array<std::string_view, 4> names { "south", "east", "north", "west" };
    return names[std::size_t(direction)];
}

constexpr std::string_view name(AvatarAction action)
{
    constexpr std::array<std::string_view, 3> names { "grab", "carry", "drop" };
    return names[std::size_t(action)];
}

// Frames per second of an animation whose manifest gives none.
constexpr double defaultFps(AvatarAnim anim)
{
    constexpr std::array<double, 6> rates { 4, 10, 14, 1, 10, 8 };
    return rates[std::size_t(anim)];
}
inline constexpr double defaultTurnFps = 12;
inline constexpr double defaultActionFps = 8;

// The frame at which a clip of `frames` frames takes (grab) or lets go of (drop) the item when
// the manifest gives none.
constexpr int defaultContact(AvatarAction action, int frames)
{
    int last = frames - 1 > 0 ? frames - 1 : 0;
    int sixtyPercent = frames * 6 / 10 > 0 ? frames * 6 / 10 : 0; // floor(frames * 0.6) for frames >= 0
    int m = last < sixtyPercent ? last : sixtyPercent;
    switch (action) {
    case AvatarAction::grab:
        return m;
    case AvatarAction::carry:
        return 0;
    case AvatarAction::drop:
        return frames - 1 - m > 0 ? frames - 1 - m : 0;
    }
    return 0;
}

}
