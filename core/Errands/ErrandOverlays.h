#pragma once

#include "core/Errands/ErrandOverlay.h"

#include <memory>
#include <optional>
#include <vector>

namespace dioravel {

// Whether a screen frame holds a global point: left and bottom edges in, right and top out, so a
// point on the border of two screens belongs to one of them.
inline bool screenHolds(const Rect& frame, Point p)
{
    return p.x >= frame.minX() && p.x < frame.maxX() && p.y >= frame.minY() && p.y < frame.maxY();
}

// The errand layers of every screen, in window order, and the avatar's animations they draw.
// A point belongs to the first overlay whose screen holds it (left and bottom edges included),
// else to the first overlay; the avatar and the ghost show on one overlay at most. Points are
// global, y up. Main thread only.
class ErrandOverlays {
public:
    struct ScreenScale {
        Screen screen;
        double artScale = 1;
    };

    ErrandOverlays(const std::vector<ScreenScale>& screens, const AvatarSet& avatarSet);

    const std::vector<std::unique_ptr<ErrandOverlay>>& overlays() const { return m_overlays; }
    const AvatarFrames& runFrames() const { return m_runFrames; }
    double runFps() const { return m_runFps; }
    double bodyWidth() const { return m_bodyWidth; }
    double bodyHeight() const { return m_bodyHeight; }
    const std::optional<AvatarActionClip>& grab() const { return m_grab; }
    const std::optional<AvatarActionClip>& carry() const { return m_carry; }
    const std::optional<AvatarActionClip>& drop() const { return m_drop; }

    // The start of an errand: empty, hidden ghosts and every overlay drawing.
    void raise();
    void hide();

    // 1 without overlays.
    double artScale(Point at) const;
    // A run frame, one art pixel ahead and lifted by the run's bob; nothing without run frames.
    void placeAvatar(Point feet, int facing, int frame);
    // A carry frame, one art pixel lower on the clip's dip frames; a run frame without a clip.
    void placeCarrying(Point feet, int facing, int frame);
    // Standing where the world last walked it, the avatar stays hidden behind what hid it there.
    void placePose(Point feet, int facing, const TexturePtr& texture);
    // Where the world walks the avatar: hidden where the cover stands in front of it.
    void placeWorldPose(Point feet, int facing, const TexturePtr& texture, std::optional<ErrandCover> cover);
    // The world's light on its avatar, laid on every frame the overlays draw of it from now on.
    void setAvatarTint(Tint tint);
    // Hidden everywhere without a point.
    void placeGhost(std::optional<Point> centre);
    void setGhost(const Image* image, const std::string& name);
    void setExactGhost(const Image& image, Size size, Point offset);
    // Scale at least 0.01.
    void setGhostScale(double scale, double alpha);
    // Hides every ghost and empties it.
    void clearGhost();
    // Puts the patch on the overlay whose screen holds the rectangle's centre and takes it off
    // every other; without a rectangle, or with its centre on no screen, it goes everywhere.
    void setPatch(const TexturePtr& texture, Color color, const std::optional<Rect>& rect, const std::string& id);

    // The run's bob in art pixels for frame i of n: round(2 |sin(2 pi i / n)|).
    static int runBob(int frame, int count);

private:
    ErrandOverlay* overlayAt(Point at) const;
    void showAvatar(ErrandOverlay& on, Point drawn, int facing, const TexturePtr& texture,
        const std::optional<ErrandCover>& cover = std::nullopt);

    std::vector<std::unique_ptr<ErrandOverlay>> m_overlays;
    AvatarFrames m_runFrames;
    double m_runFps = 14;
    double m_bodyWidth = 0;
    double m_bodyHeight = 0;
    std::optional<AvatarActionClip> m_grab;
    std::optional<AvatarActionClip> m_carry;
    std::optional<AvatarActionClip> m_drop;
    // The last world pose's feet and cover.
    Point m_worldFeet;
    std::optional<ErrandCover> m_worldCover;
    Tint m_avatarTint;
};

}
