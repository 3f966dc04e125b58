#include "platform/image/HeifItems.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dioravel::HeifItems {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint32_t fourcc(std::string_view name)
{
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16
        | std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}

// The item types libheif 1.15 holds as pictures; a derived picture made of any other item aborts it.
constexpr std::array<std::uint32_t, 5> pictureTypes { fourcc("hvc1"), fourcc("av01"), fourcc("grid"),
    fourcc("iden"), fourcc("iovl") };
// The pictures made of others: libheif follows a derivation reference from these alone.
constexpr std::array<std::uint32_t, 3> derivedTypes { fourcc("grid"), fourcc("iden"), fourcc("iovl") };

const Error malformed { "HEIF: malformed item boxes" };

// Big-endian fields read in order; a read past the end sets `failed` and yields 0.
struct FieldReader {
    Bytes bytes;
    std::size_t at = 0;
    bool failed = false;

    std::uint64_t take(std::size_t width)
    {
        if (failed || bytes.size() - at < width) {
            failed = true;
            return 0;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i)
            value = value << 8 | bytes[at + i];
        at += width;
        return value;
    }
    Bytes rest() const { return failed ? Bytes {} : bytes.subspan(at); }
};

struct Box {
    std::uint32_t type = 0;
    Bytes body;
};

// The boxes in `bytes`, up to the first that overruns it.
struct BoxList {
    std::vector<Box> boxes;
    bool overrun = false;
};

BoxList boxesIn(Bytes bytes)
{
    BoxList list;
    FieldReader reader { bytes };
    while (reader.at < bytes.size()) {
        std::size_t start = reader.at;
        std::uint64_t size = reader.take(4);
        std::uint32_t type = std::uint32_t(reader.take(4));
        if (size == 1)
            size = reader.take(8);
        else if (size == 0)
            size = bytes.size() - start;
        std::size_t header = reader.at - start;
        if (reader.failed || size < header || size > bytes.size() - start) {
            list.overrun = true;
            break;
        }
        list.boxes.push_back({ type, bytes.subspan(reader.at, std::size_t(size) - header) });
        reader.at = start + std::size_t(size);
    }
    return list;
}

// The boxes that fill a box's body, or nothing when one overruns it.
std::optional<std::vector<Box>> childrenIn(FieldReader& reader)
{
    BoxList list = boxesIn(reader.rest());
    if (reader.failed || list.overrun)
        return std::nullopt;
    return std::move(list.boxes);
}

// A full box's version, its flags skipped.
std::uint8_t versionOf(FieldReader& reader)
{
    std::uint8_t version = std::uint8_t(reader.take(1));
    reader.take(3);
    return version;
}

struct Derivation {
    std::uint32_t from = 0;
    std::uint32_t to = 0;
};

struct MetaItems {
    std::map<std::uint32_t, std::uint32_t> types; // item to its type
    std::vector<Derivation> derivations;
};

// An "infe" entry: its item and type. Versions below 2 carry no type.
bool readItemEntry(Bytes body, MetaItems& items)
{
    FieldReader reader { body };
    std::uint8_t version = versionOf(reader);
    if (version < 2)
        return !reader.failed;
    std::uint32_t item = std::uint32_t(reader.take(version == 2 ? 2 : 4));
    reader.take(2); // protection index
    std::uint32_t type = std::uint32_t(reader.take(4));
    return !reader.failed && items.types.emplace(item, type).second;
}

bool readItemTable(Bytes body, MetaItems& items)
{
    FieldReader reader { body };
    std::uint64_t count = reader.take(versionOf(reader) == 0 ? 2 : 4);
    std::optional<std::vector<Box>> entries = childrenIn(reader);
    if (!entries)
        return false;
    // Only as many entries as the count says: libheif may read no more, and an item this does not
    // know is never taken for a picture.
    entries->resize(std::size_t(std::min<std::uint64_t>(count, entries->size())));
    return std::ranges::all_of(*entries, [&](const Box& entry) {
        return entry.type != fourcc("infe") || readItemEntry(entry.body, items);
    });
}

bool readReferences(Bytes body, MetaItems& items)
{
    FieldReader reader { body };
    std::size_t idWidth = versionOf(reader) == 0 ? 2 : 4;
    std::optional<std::vector<Box>> references = childrenIn(reader);
    if (!references)
        return false;
    for (const Box& reference : *references) {
        if (reference.type != fourcc("dimg"))
            continue;
        FieldReader fields { reference.body };
        std::uint32_t from = std::uint32_t(fields.take(idWidth));
        for (std::uint64_t count = fields.take(2); count > 0 && !fields.failed; --count)
            items.derivations.push_back({ from, std::uint32_t(fields.take(idWidth)) });
        if (fields.failed)
            return false;
    }
    return true;
}

Result<void> checkMeta(Bytes body)
{
    FieldReader reader { body };
    versionOf(reader);
    std::optional<std::vector<Box>> children = childrenIn(reader);
    if (!children)
        return malformed;
    // libheif reads one item table and one reference box; with two, which it reads is its own.
    auto countOf = [&](std::string_view type) {
        return std::ranges::count(*children, fourcc(type), &Box::type);
    };
    if (countOf("iinf") > 1 || countOf("iref") > 1)
        return Error { "HEIF: more than one item table or reference box" };
    MetaItems items;
    for (const Box& child : *children) {
        bool read = child.type == fourcc("iinf") ? readItemTable(child.body, items)
            : child.type == fourcc("iref")       ? readReferences(child.body, items)
                                                 : true;
        if (!read)
            return malformed;
    }
    auto typeOf = [&](std::uint32_t item) {
        auto found = items.types.find(item);
        return found == items.types.end() ? std::optional<std::uint32_t> {} : found->second;
    };
    auto among = [](std::optional<std::uint32_t> type, std::span<const std::uint32_t> kinds) {
        return type && std::ranges::find(kinds, *type) != kinds.end();
    };
    for (const Derivation& derivation : items.derivations) {
        // An item whose type this did not read may be one libheif reads as a derived picture.
        std::optional<std::uint32_t> from = typeOf(derivation.from);
        if ((!from || among(from, derivedTypes)) && !among(typeOf(derivation.to), pictureTypes))
            return Error { "HEIF: picture " + std::to_string(derivation.from) + " is made of item "
                + std::to_string(derivation.to) + ", which is no picture" };
    }
    return {};
}

}

Result<void> checkDerivedPictures(std::span<const std::uint8_t> bytes)
{
    // A file cut short after its "meta" box is libheif's to judge.
    for (const Box& box : boxesIn(bytes).boxes) {
        if (box.type != fourcc("meta"))
            continue;
        if (Result<void> checked = checkMeta(box.body); !checked)
            return checked;
    }
    return {};
}

}
