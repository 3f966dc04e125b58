/*
 * Builds, saves, loads and hashes the colours of a top-down world. A generated world's palette is
 * mixed from a few base colours, with a snowy or a snowless variant chosen field by field. For
 * JSON, the single colours go through one table of names and members, while the four shade lists
 * are written and read by hand next to it. The hash reads the palette as raw bytes, so the table,
 * the lists and the size check there must change together when a colour is added.
 */
#include "core/HalfWorld/Foundation/Palette.h"

#include "core/HalfWorld/Foundation/BaseColors.h"
#include "core/Primitives/JsonReader.h"

#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace dioravel {

namespace {

// Ties a JSON key to the member it stands for. The pointer to member lets toJson and fromJson loop
// over one table, so both use the same keys.
struct SingleField {
    std::string_view name;
    RGBA Palette::*member;
};

// The 56 single colours, in field order; the four lists are handled beside them.
constexpr SingleField singleFields[] = {
    { "grassDark", &Palette::grassDark },
    { "grass", &Palette::grass },
    { "grassMid", &Palette::grassMid },
    { "grassLight", &Palette::grassLight },
    { "grassTip", &Palette::grassTip },
    { "tuftDark", &Palette::tuftDark },
    { "tuftLight", &Palette::tuftLight },
    { "tuftTip", &Palette::tuftTip },
    { "stoneDark", &Palette::stoneDark },
    { "stone", &Palette::stone },
    { "stoneLight", &Palette::stoneLight },
    { "stoneTop", &Palette::stoneTop },
    { "pillarTop", &Palette::pillarTop },
    { "brickMortar", &Palette::brickMortar },
    { "brick", &Palette::brick },
    { "brickLight", &Palette::brickLight },
    { "capTop", &Palette::capTop },
    { "cap", &Palette::cap },
    { "edge", &Palette::edge },
    { "woodDark", &Palette::woodDark },
    { "wood", &Palette::wood },
    { "woodLight", &Palette::woodLight },
    { "woodTop", &Palette::woodTop },
    { "crateTop", &Palette::crateTop },
    { "outline", &Palette::outline },
    { "hoop", &Palette::hoop },
    { "hoopDark", &Palette::hoopDark },
    { "snowShade", &Palette::snowShade },
    { "iceDeep", &Palette::iceDeep },
    { "ice", &Palette::ice },
    { "iceLight", &Palette::iceLight },
    { "iceShine", &Palette::iceShine },
    { "seaDeep", &Palette::seaDeep },
    { "sea", &Palette::sea },
    { "seaLight", &Palette::seaLight },
    { "icicle", &Palette::icicle },
    { "icicleDark", &Palette::icicleDark },
    { "shadowInk", &Palette::shadowInk },
    { "coldShadow", &Palette::coldShadow },
    { "cloudInk", &Palette::cloudInk },
    { "background", &Palette::background },
    { "leafOutline", &Palette::leafOutline },
    { "needleOutline", &Palette::needleOutline },
    { "berryLeaf", &Palette::berryLeaf },
    { "berryLeafDark", &Palette::berryLeafDark },
    { "berry", &Palette::berry },
    { "berryOutline", &Palette::berryOutline },
    { "bannerLight", &Palette::bannerLight },
    { "banner", &Palette::banner },
    { "bannerDark", &Palette::bannerDark },
    { "emblem", &Palette::emblem },
    { "flower", &Palette::flower },
    { "glass", &Palette::glass },
    { "glassShine", &Palette::glassShine },
    { "archGlass", &Palette::archGlass },
    { "moss", &Palette::moss },
};
// Raise this count together with the table when a single colour is added. The size check in the
// hash below fails as well until its sum matches the new member.
static_assert(std::size(singleFields) == 56);

constexpr RGBA warmLight { 255, 246, 204, 255 };
constexpr RGBA middleGrey { 128, 128, 128, 255 };
constexpr RGBA snowGround { 220, 227, 238, 255 };

template<std::size_t N>
nlohmann::json listJson(const ColorList<N>& list)
{
    // Made an array explicitly, since a default nlohmann::json value is null.
    nlohmann::json array = nlohmann::json::array();
    for (RGBA colour : list)
        array.push_back(colour.hex());
    return array;
}

// A list of any length fitted to N shades (see Palette::fromJson).
template<std::size_t N>
ColorList<N> fittedList(const std::vector<RGBA>& read, const ColorList<N>& fallback)
{
    // This has to come first: for an empty vector read.size() - 1 wraps around to a huge number,
    // and the loop would index past the end.
    if (read.empty())
        return fallback;
    ColorList<N> list;
    // With 3 colours read and N = 5 the indices are 0, 1, 2, 2, 2; with 8 read and N = 5 they are
    // 0 to 4 and the rest is ignored.
    for (std::size_t i = 0; i < N; ++i)
        list.entries[i] = read[std::min(i, read.size() - 1)];
    return list;
}

}

Palette Palette::derived(const BaseColors& base, bool snow)
{
    // Snowy ground keeps 15% of the world's own ground colour: a channel of 100 against snow's 220
    // becomes 202. Used only in the snow branches below.
    const RGBA g = base.ground.mix(snowGround, 0.85);
    // The dark end of the snowless ground. A channel of 100 over a shadow of 50 is scaled to 78,
    // then moved 8% toward 50, giving about 76.
    const RGBA groundShade = base.ground.scaled(0.78).mix(base.shadow, 0.08);
    const RGBA snowTuft = base.leaves.mix(middleGrey, 0.35);
    const RGBA edge = base.stone.scaled(0.52).mix(base.shadow, 0.15);
    // Darkens by the factor f and then tints slightly toward the world's shadow colour, so dark
    // shades of different materials share a hue.
    auto shade = [&base](RGBA colour, double f) { return colour.scaled(f).mix(base.shadow, 0.08); };

    // Starting from the village gives a value to what is not set below: emblem has no base colour
    // and keeps the village's.
    Palette p = village;
    p.grassDark = snow ? g.mix(base.shadow, 0.12) : groundShade;
    p.grass = snow ? g : base.ground;
    p.grassMid = snow ? g.mix(opaqueWhite, 0.25) : base.ground.mix(warmLight, 0.08);
    p.grassLight = snow ? g.mix(opaqueWhite, 0.55) : base.ground.mix(warmLight, 0.2);
    p.grassTip = snow ? g.mix(opaqueWhite, 0.9) : base.ground.mix(warmLight, 0.38);
    // Without snow the tufts repeat grassDark, grassLight and grassTip. With snow those are shades
    // of snow, so the tufts take their hue from the greyed leaves instead.
    p.tuftDark = snow ? shade(snowTuft, 0.75) : groundShade;
    p.tuftLight = snow ? snowTuft : base.ground.mix(warmLight, 0.2);
    p.tuftTip = snow ? snowTuft.mix(warmLight, 0.25) : base.ground.mix(warmLight, 0.38);
    p.stoneDark = shade(base.stone, 0.76);
    p.stone = base.stone;
    p.stoneLight = base.stone.mix(opaqueWhite, 0.12);
    p.stoneTop = base.stone.mix(opaqueWhite, 0.26);
    p.pillarTop = base.stone.mix(opaqueWhite, 0.4);
    p.brickMortar = shade(base.brick, 0.72);
    p.brick = base.brick;
    p.brickLight = base.brick.mix(opaqueWhite, 0.12);
    // Nearly white, then pulled 30% back toward the snow ground: a channel of 200 goes to 249.5
    // and then to about 235.
    p.capTop = snow ? g.mix(opaqueWhite, 0.9).mix(g, 0.3) : base.stone.mix(opaqueWhite, 0.2);
    p.cap = snow ? g.mix(base.shadow, 0.05) : base.stone.mix(opaqueWhite, 0.06);
    p.edge = edge;
    p.woodDark = shade(base.wood, 0.64);
    p.wood = base.wood;
    p.woodLight = base.wood.mix(warmLight, 0.15);
    p.woodTop = base.wood.mix(warmLight, 0.3);
    p.crateTop = base.wood.mix(warmLight, 0.45);
    p.outline = base.wood.scaled(0.4).mix(base.shadow, 0.2);
    p.hoop = base.stone.scaled(0.6);
    p.hoopDark = base.stone.scaled(0.42);
    // Without snow this is plain ground shade, so painters that use it leave no pale patches on a
    // green world.
    p.snowShade = snow ? g.mix(base.shadow, 0.22) : groundShade;
    p.iceDeep = base.water.mix(opaqueWhite, 0.45);
    p.ice = base.water.mix(opaqueWhite, 0.58);
    p.iceLight = base.water.mix(opaqueWhite, 0.75);
    p.iceShine = base.water.mix(opaqueWhite, 0.92);
    p.seaDeep = base.water.scaled(0.76);
    p.sea = base.water;
    p.seaLight = base.water.mix(opaqueWhite, 0.22);
    p.icicle = base.water.mix(opaqueWhite, 0.85);
    p.icicleDark = base.water.mix(opaqueWhite, 0.6);
    p.shadowInk = snow ? base.shadow : base.shadow.scaled(0.55);
    p.coldShadow = base.shadow.mix(opaqueWhite, 0.3);
    RGBA cloud = base.shadow.scaled(snow ? 0.8 : 0.35);
    // The scaling sets the hue only. The alpha is given by hand and matches the fixed palettes: 26
    // as in arctic, 34 as in village.
    p.cloudInk = { cloud.r, cloud.g, cloud.b, std::uint8_t(snow ? 26 : 34) };
    p.background = snow ? g : groundShade;
    // Dark to light, as in the village's list; the needles below run the same way.
    p.leaves = { { shade(base.leaves, 0.62), shade(base.leaves, 0.8), base.leaves, base.leaves.mix(warmLight, 0.16),
        base.leaves.mix(warmLight, 0.32), base.leaves.mix(warmLight, 0.48) } };
    p.leafOutline = shade(base.leaves, 0.45);
    RGBA falling = base.leaves.mix(warmLight, 0.3);
    p.fallingLeaf = { { falling, falling.mix(base.flower, 0.4) } };
    // Not a ramp: the light shade comes first, then the base, then the factors 0.76, 0.42 and
    // 0.87. The village's list has the same order, so an index means the same shade in both.
    p.bark = { { base.bark.mix(warmLight, 0.35), base.bark, shade(base.bark, 0.76), shade(base.bark, 0.42), shade(base.bark, 0.87) } };
    p.needles = { { shade(base.needles, 0.6), shade(base.needles, 0.77), base.needles, base.needles.mix(warmLight, 0.15) } };
    p.needleOutline = shade(base.needles, 0.45);
    p.berryLeaf = shade(base.leaves, 0.7);
    p.berryLeafDark = shade(base.leaves, 0.5);
    p.berry = base.accent;
    p.berryOutline = shade(base.leaves, 0.4);
    p.bannerLight = base.accent.mix(opaqueWhite, 0.15);
    p.banner = base.accent;
    p.bannerDark = shade(base.accent, 0.76);
    p.flower = base.flower;
    // The glass colours follow the stone through edge, not the water or ice.
    p.glass = edge.scaled(0.8);
    p.glassShine = edge.scaled(1.15);
    p.archGlass = edge.scaled(0.78);
    p.moss = snow ? shade(base.leaves, 0.6) : shade(base.ground, 0.6);
    return p;
}

nlohmann::json Palette::toJson() const
{
    // nlohmann::json sorts object keys by default, so the output is alphabetical and does not
    // follow the table's order.
    nlohmann::json object = nlohmann::json::object();
    for (const SingleField& field : singleFields)
        object[std::string(field.name)] = (this->*field.member).hex();
    object["leaves"] = listJson(leaves);
    object["fallingLeaf"] = listJson(fallingLeaf);
    object["bark"] = listJson(bark);
    object["needles"] = listJson(needles);
    return object;
}

Result<Palette> Palette::fromJson(const nlohmann::json& json)
{
    JsonReader reader(json);
    // The village's defaults are only a starting point here, as the single colours and the lists
    // are all assigned below.
    Palette p;
    for (const SingleField& field : singleFields)
        p.*field.member = reader.read(field.name, JsonValue::colour);
    // The fallback is the village's list even when the other colours describe a snowy world.
    p.leaves = fittedList(reader.readArray("leaves", JsonValue::colour), village.leaves);
    p.fallingLeaf = fittedList(reader.readArray("fallingLeaf", JsonValue::colour), village.fallingLeaf);
    p.bark = fittedList(reader.readArray("bark", JsonValue::colour), village.bark);
    p.needles = fittedList(reader.readArray("needles", JsonValue::colour), village.needles);
    // None of the reads above is checked on its own; the reader is asked for the outcome here, so
    // this must stay the last step.
    return reader.finish(p);
}

}

std::size_t std::hash<dioravel::Palette>::operator()(const dioravel::Palette& palette) const noexcept
{
    // The palette is 73 plain colours without padding: hash its bytes in field order.
    static_assert(sizeof(dioravel::Palette) == (56 + 6 + 2 + 5 + 4) * sizeof(dioravel::RGBA));
    // Works because equality is also colour by colour, so equal palettes have equal bytes. A
    // member with padding, or one that points to memory elsewhere, would break that.
    const auto* bytes = reinterpret_cast<const char*>(&palette);
    return std::hash<std::string_view> {}(std::string_view(bytes, sizeof palette));
}
