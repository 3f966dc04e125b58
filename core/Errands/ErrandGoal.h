#pragma once

#include "platform/desktop/DesktopItem.h"

#include <optional>

namespace dioravel {

// Where an errand takes its item: a spot on the screen, or into a folder of the Desktop.
struct ErrandGoal {
    static ErrandGoal spot(Point point) { return { point, std::nullopt }; }
    static ErrandGoal into(DesktopItem folder)
    {
        Point centre { folder.frame.midX(), folder.frame.midY() };
        return { centre, std::move(folder) };
    }

    // The spot, or the folder icon's centre.
    Point target;
    std::optional<DesktopItem> folder;
};

}
