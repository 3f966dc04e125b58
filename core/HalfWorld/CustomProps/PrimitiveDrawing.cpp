/*
 * Judges whether a finished drawing is too crude to pass, first from its pixels and then from the
 * shape program in the raw reply. Too few solid pixels or colours settle it at once. A reply
 * without the word "size" is not treated as a shape program and passes on its pixels alone.
 */
#include "core/HalfWorld/CustomProps/CustomProps.h"
#include "core/HalfWorld/CustomProps/ReplyText.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <numbers>
#include <set>
#include <vector>

namespace dioravel {

bool CustomProps::isPrimitive(const Result& result)
{
    const Canvas& canvas = *result.art.canvas;
    if (canvas.height() == 0)
        return true;
    std::size_t opaque = 0;
    std::set<std::uint32_t> colours;
    for (RGBA p : canvas.px) {
        // Pixels with alpha up to 100 count toward neither the area nor the colours.
        if (p.a <= 100)
            continue;
        ++opaque;
        colours.insert(std::uint32_t(p.r) << 16 | std::uint32_t(p.g) << 8 | p.b);
    }
    if (opaque <= 30 || colours.size() <= 9)
        return true;

    int shapes = 0;
    double largest = 0;
    for (std::string_view line : ReplyText::lines(result.raw)) {
        std::vector<std::string> words;
        std::string word;
        for (char c : line) {
            // Commas split words too, so "5,30" gives two numbers.
            if (c == ' ' || c == ',') {
                if (!word.empty())
                    words.push_back(std::move(word));
                // A moved-from string has no guaranteed content, so it is cleared before the next
                // word.
                word.clear();
            } else {
                word += c;
            }
        }
        if (!word.empty())
            words.push_back(std::move(word));
        if (words.empty())
            continue;
        const std::string command = Text::lowercased(words[0]);
        static const std::set<std::string, std::less<>> shapeWords { "ellipse", "circle", "rect", "poly", "polygon", "tri", "line", "dot" };
        if (!shapeWords.contains(command))
            continue;
        ++shapes;
        std::vector<double> n;
        for (std::size_t i = 1; i < words.size(); ++i) {
            if (std::optional<double> v = ReplyText::number(words[i]))
                n.push_back(*v);
        }
        // Polygons, lines and dots count as shapes but keep area 0. "ellipse 15 20 12 4 stone"
        // gives 12 × π × 4, about 151.
        double area = 0;
        if (command == "ellipse" && n.size() >= 4)
            area = n[2] * std::numbers::pi * n[3];
        else if (command == "circle" && n.size() >= 3)
            area = std::numbers::pi * n[2] * n[2];
        else if (command == "rect" && n.size() >= 4)
            area = n[2] * n[3];
        largest = std::max(largest, area);
    }
    if (result.raw.empty() || result.raw.find("size") == std::string::npos)
        return false;
    if (shapes < 6)
        return true;
    // With 200 solid pixels the limit is 144, so that ellipse alone would make the drawing
    // primitive.
    return largest > 0.72 * double(opaque);
}

}
