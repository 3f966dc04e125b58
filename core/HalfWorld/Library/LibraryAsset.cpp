/*
 * Turns one asset's JSON manifest into a checked LibraryAsset and splits asset ids into words for
 * matching. Small readers fetch a member and reduce it to the wanted type, treating a missing or
 * wrongly typed value alike, so fromJson can give each field a default without throwing on odd
 * input. A bad id, category or size ends the parse with no asset; other fields fall back or are
 * clamped. Some fields depend on earlier ones: size feeds the anchor, and the frame count feeds
 * both the loop default and the check of the named states.
 */
#include "core/HalfWorld/Library/LibraryAsset.h"

#include "platform/text/Text.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace dioravel {

namespace {

// Null when the key is missing, and also when the value is not an object, since find then yields
// end(). The pointer refers into the manifest and is good only while that lives.
const nlohmann::json* member(const nlohmann::json& object, const char* key)
{
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// A finite JSON number; anything else counts as missing.
std::optional<double> number(const nlohmann::json* value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    double n = value->get<double>();
    return std::isfinite(n) ? std::optional(n) : std::nullopt;
}

// The string elements of a list, lower-cased.
std::vector<std::string> strs(const nlohmann::json* value)
{
    std::vector<std::string> out;
    if (value && value->is_array()) {
        for (const nlohmann::json& item : *value) {
            if (item.is_string())
                out.push_back(Text::lowercased(item.get_ref<const std::string&>()));
        }
    }
    return out;
}

// The finite number elements of a list.
std::vector<double> nums(const nlohmann::json* value)
{
    std::vector<double> out;
    if (value && value->is_array()) {
        for (const nlohmann::json& item : *value) {
            if (std::optional<double> n = number(&item))
                out.push_back(*n);
        }
    }
    return out;
}

// Truncated toward zero and held inside lo...hi; the clamp comes first, so no conversion leaves
// the 64-bit range.
std::int64_t truncated(double value, std::int64_t lo, std::int64_t hi)
{
    return std::int64_t(std::clamp(std::trunc(value), double(lo), double(hi)));
}

// A missing list and one without strings both end up as "any", so biomes and time are never empty.
std::vector<std::string> orAny(std::vector<std::string> list)
{
    if (list.empty())
        list.push_back("any");
    return list;
}

}

std::optional<LibraryAsset> LibraryAsset::fromJson(const nlohmann::json& manifest, std::filesystem::path folder)
{
    if (!manifest.is_object())
        return std::nullopt;
    const nlohmann::json* id = member(manifest, "id");
    const nlohmann::json* category = member(manifest, "category");
    if (!id || !id->is_string() || !category || !category->is_string())
        return std::nullopt;
    std::vector<double> size = nums(member(manifest, "size"));
    // The limit is tested before truncation, so 16384.9 is accepted and stored as 16384, while
    // 16385 is refused. Testing first also keeps the casts below within range.
    if (size.size() != 2 || !(size[0] > 0) || !(size[1] > 0) || size[0] >= maxSide + 1 || size[1] >= maxSide + 1)
        return std::nullopt;

    LibraryAsset asset;
    asset.id = id->get<std::string>();
    asset.category = category->get<std::string>();
    asset.size = { std::int64_t(size[0]), std::int64_t(size[1]) };
    asset.tags = strs(member(manifest, "tags"));
    asset.biomes = orAny(strs(member(manifest, "biomes")));
    // A count of 0 or -3 becomes 1 and 4.9 becomes 4; without a number the default of 1 stays.
    if (std::optional<double> frames = number(member(manifest, "frames")))
        asset.frames = truncated(*frames, 1, maxFrames);
    if (std::optional<double> fps = number(member(manifest, "fps")))
        asset.fps = *fps;
    const nlohmann::json* loop = member(manifest, "loop");
    // Only a real boolean decides; otherwise a strip of two or more frames loops. The frame count
    // must be settled by now.
    asset.loop = loop && loop->is_boolean() ? loop->get<bool>() : asset.frames >= 2;
    const bool sky = asset.category == "sky";
    std::vector<double> anchor = nums(member(manifest, "anchor"));
    // Without exactly two numbers the anchor is derived from the size: a 16 by 24 asset stands on
    // its bottom row at (8, 23), while a sky asset is held by its centre at (8, 12).
    asset.anchor = anchor.size() == 2 ? Anchor { anchor[0], anchor[1] } : sky ? Anchor { size[0] * 0.5, size[1] * 0.5 }
                                                                              : Anchor { size[0] * 0.5, size[1] - 1 };
    const nlohmann::json* layer = member(manifest, "layer");
    asset.layer = layer && layer->is_string() ? layer->get<std::string>() : sky ? "sky"
                                                                                : "ground";
    if (std::optional<double> sway = number(member(manifest, "sway")))
        asset.sway = std::clamp(*sway, 0.0, 1.0);
    std::vector<double> footprint = nums(member(manifest, "footprint"));
    // A footprint of [2.7, -1] becomes 2 by 0; a list of any other length leaves 0 by 0.
    if (footprint.size() == 2)
        asset.footprint = { truncated(footprint[0], 0, maxFootprint), truncated(footprint[1], 0, maxFootprint) };
    asset.time = orAny(strs(member(manifest, "time")));
    if (std::optional<double> scale = number(member(manifest, "scale")))
        asset.scale = truncated(*scale, 1, maxScale);
    const nlohmann::json* motion = member(manifest, "motion");
    if (motion && motion->is_object()) {
        const nlohmann::json* kind = member(*motion, "kind");
        // Motion exists only with a string kind; a missing speed or amplitude counts as 0.
        if (kind && kind->is_string())
            asset.motion = Motion { kind->get<std::string>(), number(member(*motion, "speed")).value_or(0), number(member(*motion, "amplitude")).value_or(0) };
    }
    const nlohmann::json* states = member(manifest, "states");
    if (states && states->is_object()) {
        for (const auto& [name, value] : states->items()) {
            std::vector<double> range = nums(&value);
            if (range.size() != 2)
                continue;
            // Whole values only matter within the strip: anything outside it is dropped anyway.
            double first = std::trunc(range[0]);
            double count = std::trunc(range[1]);
            // Compared as doubles, so a huge value is dropped before the casts could overflow.
            // With 8 frames, [4, 4] just fits and [6, 3] is dropped because it would end at 9.
            if (first >= 0 && count >= 1 && first + count <= double(asset.frames))
                asset.states[name] = { std::int64_t(first), std::int64_t(count) };
        }
    }
    asset.folder = std::move(folder);
    return asset;
}

std::vector<std::string> LibraryAsset::idPieces() const
{
    std::vector<std::string> pieces;
    std::string piece;
    // The added "_" flushes the last piece, so "Oak-tree_02" gives "oak", "tree" and "02" without
    // extra code after the loop.
    for (char c : Text::lowercased(id) + "_") {
        if (c != '-' && c != '_') {
            piece += c;
            continue;
        }
        if (!piece.empty())
            pieces.push_back(std::move(piece));
        // A moved-from string has unspecified content, so it must be cleared before the next piece
        // is gathered.
        piece.clear();
    }
    return pieces;
}

}
