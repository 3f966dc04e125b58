#pragma once

#include "platform/base/Result.h"

#include <array>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

// The coarse plan between a description and a tile map: 16 rows of 24 legend characters, north
// first, one cell per about 2 x 2 tiles, plus the things planned on it. Rows of other lengths are
// legal values; readers go through cell() or the repair.
struct LayoutPlan {
    static constexpr int columns = 24;
    static constexpr int rows = 16;

    struct PlannedProp {
        std::string kind; // a built-in prop kind, lower-case words joined by one blank
        int c = 0;
        int r = 0;

        nlohmann::json toJson() const;
        static Result<PlannedProp> fromJson(const nlohmann::json& json);
        friend bool operator==(const PlannedProp&, const PlannedProp&) = default;
    };

    struct CustomProp {
        struct Size {
            int width;
            int height;
            friend bool operator==(Size, Size) = default;
        };

        std::string name;
        std::string description;
        int c = 0;
        int r = 0;
        std::string size; // "small", "medium", "large"; "house" for a building design
        std::optional<int> count; // decor items: how many to scatter

        // The lower-cased name cut at every character that is neither a letter nor a number,
        // joined with "-": "Witch's Hut!" gives "witch-s-hut".
        std::string key() const;
        // The canvas size the art is drawn at, by size and by tall or wide words in the name.
        Size artSize() const;
        // Footprint in map tiles.
        int footTiles() const;
        int footDepth() const;

        nlohmann::json toJson() const;
        static Result<CustomProp> fromJson(const nlohmann::json& json);
        friend bool operator==(const CustomProp&, const CustomProp&) = default;
    };

    std::vector<std::string> grid;
    std::vector<PlannedProp> props;
    std::vector<CustomProp> customs;
    std::optional<std::string> biome;
    std::optional<std::string> light;
    std::optional<std::vector<CustomProp>> decor;
    std::optional<std::string> style;
    std::optional<std::string> styleNote;
    std::optional<std::vector<CustomProp>> buildings;
    std::optional<std::string> liquid;
    std::optional<bool> forest;

    // The ten legend characters: ~ r . : # = + B T *
    static constexpr std::string_view legend = "~r.:#=+BT*";
    static bool isLegend(char character) { return legend.find(character) != std::string_view::npos; }

    // The character at cell (c, r), coordinates clamped into the grid; "." where a row is missing
    // or short. A character outside ASCII (or a CR LF pair) is never a legend character and reads
    // as '?'. Reads the start of one row.
    char cell(int c, int r) const;
    // Every cell as cell() reads it, [r][c], for readers that visit many: each row is read once.
    using Cells = std::array<std::array<char, columns>, rows>;
    Cells cells() const;

    // Cleans one row as a model wrote it: trimmed, a leading row number and bar dropped, a trailing
    // bar dropped, blanks removed.
    static std::string stripRow(std::string_view row);
    // Exactly 24 legend characters: misspellings mapped, then the best-aligned window or padding,
    // judged against the row above when there is one.
    static std::string normalize(std::string_view row, std::optional<std::string_view> above);

    nlohmann::json toJson() const;
    static Result<LayoutPlan> fromJson(const nlohmann::json& json);

    friend bool operator==(const LayoutPlan&, const LayoutPlan&) = default;
};

}

template<>
struct std::hash<dioravel::LayoutPlan::PlannedProp> {
    std::size_t operator()(const dioravel::LayoutPlan::PlannedProp& prop) const noexcept;
};
template<>
struct std::hash<dioravel::LayoutPlan::CustomProp> {
    std::size_t operator()(const dioravel::LayoutPlan::CustomProp& prop) const noexcept;
};
template<>
struct std::hash<dioravel::LayoutPlan> {
    std::size_t operator()(const dioravel::LayoutPlan& plan) const noexcept;
};
