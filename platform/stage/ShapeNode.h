#pragma once

#include "platform/stage/Color.h"
#include "platform/stage/Node.h"
#include "platform/stage/Texture.h"

#include <memory>
#include <utility>
#include <vector>

namespace dioravel {

// A path of straight segments, stroked and optionally filled, without smoothing: a pixel is
// stroked when its centre lies within lineWidth / 2 of the path, filled when its centre lies
// inside the closed path (even-odd). Drawn at one pixel per unit of its own coordinates.
class ShapeNode : public Node {
public:
    static std::shared_ptr<ShapeNode> polyline(std::vector<Point> points);
    static std::shared_ptr<ShapeNode> rect(const Rect& rect);
    // The ellipse inscribed in the rectangle, as a closed path of many short segments.
    static std::shared_ptr<ShapeNode> ellipse(const Rect& rect);

    const Color& strokeColor() const { return m_strokeColor; }
    void setStrokeColor(Color color) { markIfChanged(m_strokeColor, color, Change::drawn); }
    const Color& fillColor() const { return m_fillColor; }
    void setFillColor(Color color) { markIfChanged(m_fillColor, color, Change::drawn); }
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width) { markIfChanged(m_lineWidth, width, Change::drawn); }

    const std::vector<Point>& points() const { return m_points; }
    bool isClosed() const { return m_closed; }

    std::optional<Quad> quad() const override;

    ShapeNode(std::vector<Point> points, bool closed)
        : m_points(std::move(points))
        , m_closed(closed)
    {
    }

private:
    Color m_strokeColor = Color::white();
    Color m_fillColor = Color::clear();
    double m_lineWidth = 1;
    std::vector<Point> m_points;
    bool m_closed = false;

    // The path drawn once per change of colours or width.
    struct Drawn {
        Color strokeColor;
        Color fillColor;
        double lineWidth = -1;
        TexturePtr texture;
        Rect rect;
    };
    mutable Drawn m_drawn;
};

}
