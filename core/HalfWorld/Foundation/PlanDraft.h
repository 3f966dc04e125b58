#pragma once

#include "core/HalfWorld/Foundation/LayoutPlan.h"
#include "core/Primitives/RGBA.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

// Accumulates a planner's streamed reply, one line at a time. It never fails: what it does not
// understand is ignored, coordinates are clamped, sizes fall back to defaults.
struct PlanDraft {
    struct Event {
        enum class Kind { header,
            row,
            custom,
            mapDone,
            prop,
            end };
        Kind kind;
        std::string header; // header: the key read, upper-case, without the colon
        int row = 0; // row: index of the row just added
        std::optional<LayoutPlan::CustomProp> custom; // custom: the item just read

        static Event ofHeader(std::string key) { return { Kind::header, std::move(key), 0, std::nullopt }; }
        static Event ofRow(int index) { return { Kind::row, {}, index, std::nullopt }; }
        static Event ofCustom(LayoutPlan::CustomProp item) { return { Kind::custom, {}, 0, std::move(item) }; }
        static Event of(Kind kind) { return { kind, {}, 0, std::nullopt }; }
        friend bool operator==(const Event&, const Event&) = default;
    };

    static constexpr std::size_t maxDecor = 3;
    static constexpr std::size_t maxBuildings = 2;

    std::optional<std::string> name;
    std::optional<std::string> biome;
    std::optional<bool> snow;
    std::optional<std::string> walls;
    std::optional<std::string> light;
    std::map<std::string, RGBA> colors;
    std::vector<std::string> grid; // rows already fitted to 24 characters
    bool mapDone = false;
    std::vector<LayoutPlan::PlannedProp> props;
    std::vector<LayoutPlan::CustomProp> customs;
    std::vector<LayoutPlan::CustomProp> decor;
    std::vector<LayoutPlan::CustomProp> buildings;
    std::optional<std::string> style;
    std::optional<std::string> styleNote;
    std::optional<std::string> liquid;
    bool finished = false;
    bool inMap = false;

    // One line of the reply; the event it caused, or nothing when it was ignored.
    std::optional<Event> feed(std::string_view line);

    // The draft as a plan once at least 8 rows arrived: short grids repeat their last row to 16.
    std::optional<LayoutPlan> plan() const;

    // An optional "+" or "-" and ASCII digits only, within 64 bits.
    static std::optional<std::int64_t> wholeNumber(std::string_view text);

private:
    // The lines feed reads by kind: a DECOR or CUSTOM value, a row of the map, a prop line after it.
    std::optional<Event> decorLine(std::string_view value);
    std::optional<Event> customLine(std::string_view value);
    std::optional<Event> mapRow(std::string_view line);
    std::optional<Event> propLine(std::string_view line);
};

}
