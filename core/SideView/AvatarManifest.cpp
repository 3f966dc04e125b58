/*
 * Turns the JSON text of an avatar manifest into an AvatarManifest and back, and checks its
 * values. The two kinds of checking are separate: decode settles that keys exist and have the
 * right types, while validate looks at ranges and required animations, so a decoded manifest may
 * still be unusable. The loader in AvatarSource runs them in that order and cuts the sheet once
 * validate returns an empty list. Row lookup goes through rowFor, which lets a plain "row" stand
 * in for east.
 */
#include "core/SideView/AvatarManifest.h"

#include "core/Primitives/JsonReader.h"
#include "core/SideView/PlaceholderAvatar.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>

namespace dioravel {

using nlohmann::json;

namespace {

// Sides within these bounds fit an int, which AvatarSource relies on when it narrows the cell and
// feet after validation.
constexpr std::int64_t minCellSide = 16;
constexpr std::int64_t maxCellSide = 256;

// The names the loader reads; entries of other names are decoded but never used.
constexpr std::array<std::string_view, 4> optionalAnimNames { "turn", "grab", "carry", "drop" };

std::string inQuotes(std::string_view name)
{
    return "\"" + std::string(name) + "\"";
}

std::string listText(const std::vector<std::int64_t>& values)
{
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i ? ", " : "") + std::to_string(values[i]);
    return text + "]";
}

std::string numberText(double value)
{
    // The longest %g output, such as "-1.79769e+308", is 13 characters, so the buffer holds any
    // double.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

Result<std::vector<std::int64_t>> integers(const nlohmann::json& value)
{
    return JsonValue::array(value, JsonValue::integer64, "an array of integers");
}

AvatarManifest::Anim readAnim(JsonReader& entry)
{
    AvatarManifest::Anim anim;
    // A missing frame count is an error, while the optional fields stay empty, which encode later
    // tells apart from a written 0.
    anim.frames = entry.read("frames", JsonValue::integer64);
    anim.row = entry.readOptional("row", JsonValue::integer64);
    anim.fps = entry.readOptional("fps", JsonValue::real);
    anim.contact = entry.readOptional("contact", JsonValue::integer64);
    if (std::optional<JsonReader> rows = entry.optionalObject("rows")) {
        // The map is created even for an empty "rows" object, so encode writes that object back.
        // Direction names are not checked: an unknown one is kept but rowFor never finds it.
        auto& byDirection = anim.rows.emplace();
        rows->forEachMember([&](const std::string& direction, const json& row) {
            byDirection[direction] = rows->take(direction, JsonValue::integer64(row));
        });
    }
    return anim;
}

}

std::optional<std::int64_t> AvatarManifest::Anim::eastRow() const
{
    return rowFor(AvatarDirection::east);
}

std::optional<std::int64_t> AvatarManifest::Anim::rowFor(AvatarDirection direction) const
{
    // With row 3 and rows {"south": 5}, south gives 5, east falls back to 3 and north gives
    // nothing.
    if (rows) {
        auto found = rows->find(std::string(name(direction)));
        if (found != rows->end())
            return found->second;
    }
    if (direction == AvatarDirection::east)
        return row;
    return std::nullopt;
}

Result<AvatarManifest> AvatarManifest::decode(std::string_view text)
{
    Result<json> root = parseJsonObject(text);
    if (!root)
        return root.error();
    JsonReader reader = JsonReader::withPath(*root, "");
    AvatarManifest manifest;
    manifest.id = reader.read("id", JsonValue::string);
    manifest.sheet = reader.read("sheet", JsonValue::string);
    manifest.cell = reader.read("cell", integers);
    manifest.feet = reader.read("feet", integers);
    JsonReader anims = reader.object("anims");
    anims.forEachMember([&](const std::string& name, const json& value) {
        JsonReader entry = anims.object(name, value);
        manifest.anims[name] = readAnim(entry);
    });
    // The reads above have no checks of their own; finish decides between the filled manifest and
    // the error.
    return reader.finish(std::move(manifest));
}

std::string AvatarManifest::encode() const
{
    json anims = json::object();
    for (const auto& [name, anim] : this->anims) {
        // The doubled braces matter: a list of string-keyed pairs becomes a JSON object, here with
        // the single member "frames".
        json entry = { { "frames", anim.frames } };
        if (anim.row)
            entry["row"] = *anim.row;
        if (anim.fps)
            entry["fps"] = *anim.fps;
        if (anim.rows)
            entry["rows"] = *anim.rows;
        if (anim.contact)
            entry["contact"] = *anim.contact;
        anims[name] = std::move(entry);
    }
    json root = { { "id", id }, { "sheet", sheet }, { "cell", cell }, { "feet", feet }, { "anims", std::move(anims) } };
    // The library's default object type sorts the keys, whatever the order above. dump throws when
    // a string is not valid UTF-8.
    return root.dump(2) + "\n";
}

// The pointer refers into the anims map, so it lasts until that entry is erased or the manifest is
// destroyed.
const AvatarManifest::Anim* AvatarManifest::anim(std::string_view name) const
{
    auto found = anims.find(std::string(name));
    return found == anims.end() ? nullptr : &found->second;
}

std::vector<std::string> AvatarManifest::validate() const
{
    std::vector<std::string> problems;
    // The size test has to come first, as it guards the two index reads.
    bool cellGood = cell.size() == 2 && cell[0] >= minCellSide && cell[0] <= maxCellSide && cell[1] >= minCellSide
        && cell[1] <= maxCellSide;
    // The feet are measured against the cell, so they are judged only when the cell is good. Both
    // edges count as inside: a 32x48 cell accepts feet [32, 48].
    if (!cellGood) {
        problems.push_back("cell is " + listText(cell) + ", must be [w, h] with each side 16 to 256");
    } else if (feet.size() != 2 || feet[0] < 0 || feet[0] > cell[0] || feet[1] < 0 || feet[1] > cell[1]) {
        problems.push_back("feet is " + listText(feet) + ", must be [x, y] inside the " + std::to_string(cell[0]) + "x"
            + std::to_string(cell[1]) + " cell");
    }

    // A frame rate of 0 or less would stall or reverse an animation clock.
    auto checkFps = [&](std::string_view name, const Anim& entry) {
        // Written as a negated comparison so that NaN is reported too; "<= 0" would let it pass.
        if (entry.fps && !(*entry.fps > 0))
            problems.push_back(inQuotes(name) + " has fps " + numberText(*entry.fps) + ", must be above 0");
    };
    for (auto required : allAvatarAnims) {
        auto name = dioravel::name(required);
        const auto* entry = anim(name);
        if (!entry) {
            problems.push_back("missing animation " + inQuotes(name));
            continue;
        }
        if (entry->frames < 1)
            problems.push_back(inQuotes(name) + " has no frames");
        // South and north rows, and whether a row fits the sheet, are left to the loader, which
        // knows the sheet's size.
        auto east = entry->eastRow();
        if (!east)
            problems.push_back(inQuotes(name) + " needs \"row\" or \"rows\": {\"east\": n}");
        else if (*east < 0)
            problems.push_back(inQuotes(name) + " has a negative row");
        checkFps(name, *entry);
    }
    // A bad row or frame count in these does not make the manifest unusable; the loader leaves out
    // what it cannot cut.
    for (auto name : optionalAnimNames) {
        if (const auto* entry = anim(name))
            checkFps(name, *entry);
    }
    return problems;
}

AvatarManifest AvatarManifest::placeholder(std::string id)
{
    AvatarManifest manifest { std::move(id), "sheet.png", { PlaceholderAvatar::cellWidth, PlaceholderAvatar::cellHeight },
        { PlaceholderAvatar::feetX, PlaceholderAvatar::feetY }, {} };
    // The index in allAvatarAnims doubles as the sheet row, so reordering that array changes the
    // rows written here.
    for (std::size_t row = 0; row < allAvatarAnims.size(); ++row) {
        auto anim = allAvatarAnims[row];
        manifest.anims[std::string(name(anim))] = Anim { std::int64_t(row), PlaceholderAvatar::frameCount(anim), defaultFps(anim), std::nullopt, std::nullopt };
    }
    return manifest;
}

}
