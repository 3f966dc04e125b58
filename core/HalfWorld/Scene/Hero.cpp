/*
 * Builds a walking character from one of three sources (built-in art, a loaded avatar set, or a
 * folder with a JSON manifest and one sheet) and picks the frame to show at a given time. The art
 * is either a set of frames for each facing or side strips drawn facing east, mirrored for left,
 * with optional south and north strips. The pose methods keep no state: the caller passes the time
 * and the facing. pose() covers standing and moving, while carryPose() and turnPose() return none
 * when the art has no such view, so the caller needs a fallback.
 */
#include "core/HalfWorld/Scene/Hero.h"

#include "core/HalfWorld/Scene/PlayerArt.h"
#include "core/World/AvatarSet.h"
#include "platform/files/JsonFile.h"
#include "platform/image/Image.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

namespace dioravel {

namespace {

// These speeds serve only animations read from a manifest that gives no usable "fps"; avatar sets
// bring their own.
constexpr double defaultAnimFps = 10;
constexpr double defaultTurnAnimFps = 12;
// The manifest is a few hundred bytes; anything far larger is not one.
constexpr std::size_t maxManifestBytes = 1 << 20;

// Loops a strip: 1.25 s at 10 fps over 8 frames is step 12, so frame 4. Negative times show frame
// 0. `count` must be above zero, since fmod by zero gives no number to convert; callers check for
// empty strips first.
std::size_t frameIndex(double time, double fps, std::size_t count)
{
    double n = std::max(0.0, time * fps);
    return std::size_t(std::fmod(std::floor(n), double(count))); // truncation of a non-negative value
}

const std::vector<TexturePtr>* nonEmpty(const std::optional<std::vector<TexturePtr>>& frames)
{
    return frames && !frames->empty() ? &*frames : nullptr;
}

// The first non-empty part between hyphens, with a capital and the rest in lower case: "RED-fox"
// gives "Red". An id of nothing but hyphens comes back unchanged.
std::string heroName(const std::string& id)
{
    std::stringstream parts(id);
    std::string part;
    while (std::getline(parts, part, '-')) {
        if (part.empty())
            continue;
        std::string name;
        for (std::size_t i = 0; i < part.size(); ++i) {
            auto c = static_cast<unsigned char>(part[i]);
            name += char(i == 0 ? std::toupper(c) : std::tolower(c));
        }
        return name;
    }
    return id;
}

// A sheet cut into cells of one size.
struct Sheet {
    TexturePtr texture;
    int cellWidth;
    int cellHeight;

    // Column i of row r; none when the cell lies wholly outside the sheet.
    TexturePtr cell(std::int64_t i, std::int64_t r) const
    {
        double w = texture->width();
        double h = texture->height();
        double left = double(i) * cellWidth;
        double top = double(r) * cellHeight;
        if (left >= w || top >= h || left + cellWidth <= 0 || top + cellHeight <= 0)
            return nullptr;
        // Rows count down from the sheet's top but the unit rectangle counts up from its bottom:
        // in a sheet 128 high with cells 32 high, row 0 starts at 0.75.
        Rect unit { left / w, (h - top - cellHeight) / h, cellWidth / w, cellHeight / h };
        TexturePtr cut = Texture::sub(texture, unit);
        return cut && !cut->empty() ? cut : nullptr;
    }

    // All or nothing: one missing cell drops the whole strip. Frames do not run on into the next
    // row, so a frame count far too large ends at the sheet's right edge instead of looping on.
    std::optional<std::vector<TexturePtr>> strip(std::int64_t row, std::int64_t frames) const
    {
        std::vector<TexturePtr> cut;
        for (std::int64_t i = 0; i < frames; ++i) {
            TexturePtr frame = cell(i, row);
            if (!frame)
                return std::nullopt;
            cut.push_back(std::move(frame));
        }
        return cut;
    }
};

// A number written with a decimal point, such as 8.0, is not an integer to the parser and counts
// as missing.
std::optional<std::int64_t> integerAt(const nlohmann::json& object, const char* key)
{
    auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer())
        return std::nullopt;
    return found->get<std::int64_t>();
}

// One animation; none when it is missing. Idle, walk and run with no frames are refused with
// a message; a turn or carry with none is missing.
Result<std::optional<Hero::Anim>> loadAnim(const nlohmann::json& anims, const std::string& name, const Sheet& sheet,
    bool required)
{
    auto found = anims.find(name);
    if (found == anims.end() || !found->is_object())
        return std::optional<Hero::Anim> {};
    const nlohmann::json& anim = *found;
    std::optional<std::int64_t> row = integerAt(anim, "row");
    const nlohmann::json* rows = nullptr;
    if (auto r = anim.find("rows"); r != anim.end() && r->is_object())
        rows = &*r;
    // The main strip is the east view, so "rows.east" wins over a plain "row"; either one alone is
    // enough.
    if (rows) {
        if (auto east = integerAt(*rows, "east"))
            row = east;
    }
    std::optional<std::int64_t> frames = integerAt(anim, "frames");
    if (!row || !frames)
        return std::optional<Hero::Anim> {};
    if (*frames <= 0) {
        if (required)
            return Error { "\"anims." + name + ".frames\" is " + std::to_string(*frames) + "; it must be above 0" };
        return std::optional<Hero::Anim> {};
    }
    Hero::Anim loaded;
    // A strip that does not fit is reported as none, not as an error: avatar() then refuses the
    // folder for idle, walk or run, but goes on without a turn or carry.
    auto strip = sheet.strip(*row, *frames);
    if (!strip)
        return std::optional<Hero::Anim> {};
    loaded.frames = std::move(*strip);
    // The other views share the east strip's frame count. One that does not fit the sheet is left
    // out without losing the animation.
    if (rows) {
        if (auto south = integerAt(*rows, "south"))
            loaded.south = sheet.strip(*south, *frames);
        if (auto north = integerAt(*rows, "north"))
            loaded.north = sheet.strip(*north, *frames);
    }
    double fallback = name == "turn" ? defaultTurnAnimFps : defaultAnimFps;
    loaded.fps = fallback;
    if (auto fps = anim.find("fps"); fps != anim.end() && fps->is_number()) {
        double given = fps->get<double>();
        // A speed of zero or below keeps the default, as it would hold frameIndex() at frame 0.
        if (given > 0 && std::isfinite(given))
            loaded.fps = given;
    }
    return std::optional<Hero::Anim> { std::move(loaded) };
}

std::optional<std::array<std::int64_t, 2>> pair(const nlohmann::json& manifest, const char* key)
{
    auto found = manifest.find(key);
    if (found == manifest.end() || !found->is_array() || found->size() != 2)
        return std::nullopt;
    if (!(*found)[0].is_number_integer() || !(*found)[1].is_number_integer())
        return std::nullopt;
    return std::array { (*found)[0].get<std::int64_t>(), (*found)[1].get<std::int64_t>() };
}

std::optional<std::vector<TexturePtr>> directionFrames(const std::map<AvatarDirection, AvatarFrames>& frames,
    AvatarDirection direction)
{
    auto found = frames.find(direction);
    if (found == frames.end())
        return std::nullopt;
    // A direction listed with no frames gives an empty strip rather than none, which is why pose()
    // and carryPose() look through nonEmpty().
    return found->second;
}

}

HeroFrame Hero::pose(Facing facing, Facing lastSide, bool moving, bool running, double time) const
{
    if (const auto* directional = std::get_if<Directional>(&art)) {
        const auto& frames = (*directional)[std::size_t(facing)];
        // Frame 0 is the standing one; moving alternates frames 1 and 2, so at 2.5 steps of time
        // the index is 2 % 2 + 1 = 1. A facing with fewer frames shows its last.
        std::size_t index = moving ? std::size_t(std::max(0.0, time) / directionalStep) % 2 + 1 : 0;
        return { frames.at(std::min(index, frames.size() - 1)), false };
    }
    const auto& side = std::get<SideView>(art);
    const Anim& anim = moving ? (running ? side.run : side.walk) : side.idle;
    if (anim.frames.empty())
        return {};
    if (facing == Facing::up && nonEmpty(anim.north))
        return { (*anim.north)[frameIndex(time, anim.fps, anim.north->size())], false };
    if (facing == Facing::down && nonEmpty(anim.south))
        return { (*anim.south)[frameIndex(time, anim.fps, anim.south->size())], false };
    // Up and down get here only without a strip of their own. They borrow the side strip and keep
    // the side walked last, so a hero who went left and then up stays mirrored, while facing right
    // never is.
    bool mirrored = facing == Facing::left || (lastSide == Facing::left && facing != Facing::right);
    return { anim.frames[frameIndex(time, anim.fps, anim.frames.size())], mirrored };
}

std::optional<HeroFrame> Hero::carryPose(Facing facing, Facing lastSide, double time) const
{
    (void)lastSide;
    // The side strip must have frames even for the up and down views; without it there is no carry
    // pose at all.
    if (!carry || carry->frames.empty())
        return std::nullopt;
    switch (facing) {
    case Facing::down:
        if (const auto* south = nonEmpty(carry->south))
            return HeroFrame { (*south)[frameIndex(time, carry->fps, south->size())], false };
        // Unlike pose(), a missing south or north view does not borrow the side strip: the caller
        // gets none.
        return std::nullopt;
    case Facing::up:
        if (const auto* north = nonEmpty(carry->north))
            return HeroFrame { (*north)[frameIndex(time, carry->fps, north->size())], false };
        return std::nullopt;
    case Facing::left:
    case Facing::right:
        return HeroFrame { carry->frames[frameIndex(time, carry->fps, carry->frames.size())], facing == Facing::left };
    }
    return std::nullopt;
}

std::optional<HeroFrame> Hero::turnPose(Facing facing, double time) const
{
    if (!turn)
        return std::nullopt;
    const std::vector<TexturePtr>* strip = &turn->frames;
    if (facing == Facing::down && turn->south)
        strip = &*turn->south;
    else if (facing == Facing::up && turn->north)
        strip = &*turn->north;
    if (strip->empty())
        return std::nullopt;
    double n = std::max(0.0, time * turn->fps);
    // A turn plays once and holds its last frame instead of looping: with 6 frames at 12 fps, 0.25
    // s shows frame 3 and 1 s shows frame 5. The cap at 1e9 keeps a huge time within what the
    // conversion to an index can hold.
    std::size_t index = std::min(strip->size() - 1, std::size_t(std::min(n, 1e9))); // truncation
    return HeroFrame { (*strip)[index], facing == Facing::left };
}

Hero Hero::wanderer()
{
    Hero hero;
    hero.name = "Wanderer";
    hero.art = PlayerArt::frames();
    hero.size = { double(PlayerArt::width), double(PlayerArt::height) };
    // Anchors are fractions counted up from the bottom, so a point 20/22 of the way down becomes
    // about 0.09.
    hero.anchor = { 0.5, 1 - 20.0 / 22.0 };
    hero.scale = 1;
    hero.shadow = { 5, 2 };
    return hero;
}

Hero Hero::fromAvatarSet(const AvatarSet& set)
{
    auto anim = [&](AvatarAnim wanted, AvatarAnim fallback) {
        AvatarAnim chosen = set.frames(wanted).empty() ? fallback : wanted;
        // A set without either still shows whichever moving strip it has.
        for (AvatarAnim other : { AvatarAnim::idle, AvatarAnim::walk, AvatarAnim::run }) {
            // Stops changing once the chosen strip has frames. A set with only a run strip tries
            // idle, then walk, and ends at run for all three animations; a set with none of them
            // leaves empty strips, for which pose() returns a default frame.
            if (set.frames(chosen).empty())
                chosen = other;
        }
        Anim made;
        made.frames = set.frames(chosen);
        // Speed and directions come from the strip really chosen, so an idle that borrows the walk
        // plays at the walk's speed.
        made.fps = set.fps(chosen);
        if (auto found = set.directional.find(chosen); found != set.directional.end()) {
            made.south = directionFrames(found->second, AvatarDirection::south);
            made.north = directionFrames(found->second, AvatarDirection::north);
        }
        return made;
    };
    Hero hero;
    hero.name = set.id;
    hero.art = SideView { anim(AvatarAnim::idle, AvatarAnim::walk), anim(AvatarAnim::walk, AvatarAnim::idle),
        anim(AvatarAnim::run, AvatarAnim::walk) };
    hero.size = set.cellSize;
    // A cell size of zero would make the anchor's divisions undefined, so 1 stands in as the
    // divisor.
    double cellHeight = set.cellSize.height > 0 ? set.cellSize.height : 1;
    double cellWidth = set.cellSize.width > 0 ? set.cellSize.width : 1;
    hero.anchor = { set.feet.x / cellWidth, (set.cellSize.height - set.feet.y) / cellHeight };
    // Shrinks by a whole divisor so that the body comes out near 24 pixels high: 72 gives 1/3 and
    // 100 gives 1/4. Bodies under 36 keep their full size, for art is never enlarged.
    hero.scale = 1 / std::max(std::round(set.bodyHeight / 24), 1.0);
    // The shadow follows the scaled body but stays at least 5: a body 60 wide at 1/3 gives 9, one
    // 30 wide would give 4.5 and gets 5.
    hero.shadow = { std::max(set.bodyWidth * hero.scale * 0.45, 5.0), 2.5 };
    for (AvatarDirection direction : { AvatarDirection::east, AvatarDirection::south, AvatarDirection::north }) {
        auto found = set.turn.find(direction);
        if (found == set.turn.end())
            continue;
        if (!found->second.empty())
            hero.turn = Anim { found->second, set.turnFps, directionFrames(set.turn, AvatarDirection::south),
                directionFrames(set.turn, AvatarDirection::north) };
        break;
    }
    if (const AvatarActionClip* clip = set.action(AvatarAction::carry))
        hero.carry = Anim { clip->frames.at(AvatarDirection::east), clip->fps,
            directionFrames(clip->frames, AvatarDirection::south), directionFrames(clip->frames, AvatarDirection::north) };
    return hero;
}

Result<Hero> Hero::avatar(const std::filesystem::path& folder)
{
    auto fail = [&](const std::string& what) { return Error { (folder / "manifest.json").string() + ": " + what }; };
    Result<nlohmann::json, JsonFile::Failure> parsed = JsonFile::readObject(folder / "manifest.json", maxManifestBytes);
    if (!parsed)
        return Error { parsed.error().message() };
    const nlohmann::json& manifest = *parsed;
    auto id = manifest.find("id");
    auto sheetName = manifest.find("sheet");
    auto anims = manifest.find("anims");
    if (id == manifest.end() || !id->is_string() || sheetName == manifest.end() || !sheetName->is_string()
        || anims == manifest.end() || !anims->is_object())
        return fail("needs \"id\", \"sheet\" and \"anims\"");
    auto cell = pair(manifest, "cell");
    auto feet = pair(manifest, "feet");
    if (!cell || !feet)
        return fail("\"cell\" and \"feet\" need exactly two whole numbers each");
    // Checked before the sizes are narrowed to int for the sheet and used as divisors for the
    // anchor.
    if ((*cell)[0] <= 0 || (*cell)[1] <= 0 || (*cell)[0] > ImageIO::maxSide || (*cell)[1] > ImageIO::maxSide)
        return fail("\"cell\" must be above 0 both ways");

    auto image = ImageIO::read(folder / sheetName->get<std::string>());
    if (!image)
        return Error { (folder / sheetName->get<std::string>()).string() + ": " + image.error().message };
    Sheet sheet { Texture::make(std::move(image).value()), int((*cell)[0]), int((*cell)[1]) };

    SideView side;
    // These point into `side`, in the same order as the names below, so it may be moved into the
    // hero only after the loop has filled it.
    std::array<Anim*, 3> required { &side.idle, &side.walk, &side.run };
    std::array<const char*, 3> names { "idle", "walk", "run" };
    for (std::size_t i = 0; i < required.size(); ++i) {
        auto loaded = loadAnim(*anims, names[i], sheet, true);
        if (!loaded)
            return fail(loaded.error().message);
        if (!*loaded)
            return fail(std::string("the \"") + names[i] + "\" animation is missing or does not fit the sheet");
        *required[i] = std::move(**loaded);
    }
    Hero hero;
    hero.name = heroName(id->get<std::string>());
    hero.art = std::move(side);
    hero.size = { double((*cell)[0]), double((*cell)[1]) };
    // "feet" counts pixels from the cell's top left: (32, 60) in a 64 x 64 cell gives (0.5,
    // 0.0625).
    hero.anchor = { double((*feet)[0]) / double((*cell)[0]), 1 - double((*feet)[1]) / double((*cell)[1]) };
    hero.scale = 0.5;
    hero.shadow = { 7, 2.5 };
    // Turn and carry are optional: a folder without them still loads, and turnPose() and
    // carryPose() then return none.
    if (auto turn = loadAnim(*anims, "turn", sheet, false); turn)
        hero.turn = std::move(*turn);
    if (auto carry = loadAnim(*anims, "carry", sheet, false); carry)
        hero.carry = std::move(*carry);
    return hero;
}

}
