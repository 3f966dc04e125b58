/*
 * Finds a library asset whose words fit a custom prop's name, and turns an asset into prop art
 * with optional animation. The match filters assets by the name's last word and then by its other
 * words, scores the survivors and returns a copy of the best. Building art starts from frame 0,
 * shrinks it if asked, and only then gathers the named states, because animation frames are kept
 * only at the finished art's size. Still art and animation frames go through the same shrink, so
 * their pixels are sampled alike.
 */
#include "core/HalfWorld/Library/LibraryCustoms.h"

#include "core/HalfWorld/Library/AssetLibrary.h"
#include "core/HalfWorld/Props/PropWords.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace dioravel {

namespace {

using WordSet = std::set<std::string, std::less<>>;

// Words that say a prop only depicts something.
const WordSet depiction { "statue", "sculpture", "carving", "carved", "mosaic", "banner", "painting", "mural", "sign", "toy", "figurine",
    "effigy", "idol", "bust", "monument", "fountain", "skull", "kite", "balloon", "float", "costume", "topiary", "shaped", "shape",
    "tapestry", "flag" };
// Words an asset need not carry to match.
const WordSet neutral { "great", "grand", "giant", "huge", "big", "large", "small", "little", "tiny", "old", "ancient", "mighty", "tall",
    "fierce", "friendly", "wild", "lone", "majestic", "towering", "massive", "young", "baby", "elder", "legendary", "mythical", "magical",
    "magic", "enchanted", "mystic", "mystical", "fantasy", "medieval", "sleeping", "guardian", "wandering", "roaming", "patrolling",
    "resting", "standing", "glowing", "spooky" };
// Words that select an asset through its id only, never through its tags alone.
const WordSet generic { "fantasy", "monster", "magic", "undead", "spooky", "halloween", "cute", "giant", "fire", "sea", "medieval", "dark",
    "evil", "glowing", "enchanted", "baby", "ancient", "green", "red", "ice", "frost", "winter", "stone", "night", "wild", "mythical" };

// Id pieces get the same singular form as the tags in match, so both can be compared with the
// prop's words.
std::vector<std::string> idWords(const LibraryAsset& asset)
{
    std::vector<std::string> words = asset.idPieces();
    for (std::string& w : words)
        w = PropLibrary::singular(w);
    return words;
}

// A fixed tie-break per prop key and asset id.
std::uint64_t tieHash(std::string_view text)
{
    // Bytes are taken as unsigned and the product wraps at 64 bits, so a text hashes alike on
    // every run and platform, which std::hash does not promise.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char b : text)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

// "dragon's lair" becomes "dragon lair", so no stray "s" is left to the word splitter. Each pass
// shortens the name, so the loop ends.
std::string withoutPossessives(std::string name)
{
    for (std::size_t at; (at = name.find("'s")) != std::string::npos;)
        name.erase(at, 2);
    return name;
}

}

std::optional<LibraryAsset> LibraryCustoms::match(const LayoutPlan::CustomProp& prop)
{
    std::shared_ptr<const AssetLibrary> library = AssetLibrary::shared();
    if (library->all().empty())
        return std::nullopt;
    std::vector<std::string> words = PropLibrary::words(withoutPossessives(prop.name));
    // One depiction word is enough to refuse: a "dragon statue" must not become a living dragon.
    if (words.empty() || std::ranges::any_of(words, [](const std::string& w) { return depiction.contains(w); }))
        return std::nullopt;
    // The last word is taken as the thing itself, and the words before it as its description.
    const std::string& head = words.back();
    const std::string key = prop.key();

    const LibraryAsset* best = nullptr;
    double bestScore = 0;
    for (const LibraryAsset& asset : library->all()) {
        // An asset is a candidate only if it is tagged "fantasy" or has named states.
        if (std::ranges::find(asset.tags, "fantasy") == asset.tags.end() && asset.states.empty())
            continue;
        std::vector<std::string> ids = idWords(asset);
        WordSet known(ids.begin(), ids.end());
        for (const std::string& tag : asset.tags)
            known.insert(PropLibrary::singular(tag));
        bool idHasHead = std::ranges::find(ids, head) != ids.end();
        // The head must be in the id, or in the tags if it is specific enough: a tag "dragon"
        // suffices for a dragon, but a tag "monster" alone does not for a monster.
        if (!idHasHead && !(known.contains(head) && !generic.contains(head)))
            continue;
        // A "giant red dragon" needs "red" in the id or tags, while "giant" is neutral and may be
        // missing.
        if (std::ranges::any_of(words, [&](const std::string& w) { return !known.contains(w) && !neutral.contains(w); }))
            continue;
        double matched = double(std::ranges::count_if(words, [&](const std::string& w) { return known.contains(w); }));
        double extra = double(std::ranges::count_if(ids, [&](const std::string& w) { return std::ranges::find(words, w) == words.end(); }));
        // For the prop "dragon", a creature with id "dragon" scores 1 + 0.5 = 1.5. A structure
        // with id "dragon-cave" gets 1 - 0.3 + 0.5 - 1.5 = -0.3, as its id ends in another thing
        // than the head.
        double s = matched - 0.3 * extra;
        if (!ids.empty() && (ids.front() == head || ids.back() == head))
            s += 0.5;
        if (asset.category != "creature" && ids.size() >= 2 && ids.back() != head)
            s -= 1.5;
        if ((prop.size == "house" || prop.size == "large") && asset.category == "structure")
            s += 0.4;
        // Adds at most 0.0096, less than the 0.1 by which unequal scores differ at least, so it
        // only splits ties and does so the same way each time.
        s += double(tieHash(key + asset.id) % 97) / 10000;
        // The first candidate is taken even with a negative score; on equal scores the earlier
        // asset stays.
        if (!best || s > bestScore) {
            best = &asset;
            bestScore = s;
        }
    }
    return best ? std::optional(*best) : std::nullopt;
}

std::optional<PropArt> LibraryCustoms::art(const LibraryAsset& asset, std::int64_t divide)
{
    std::optional<PropArt> art = libraryPropArt(asset, 0, *AssetLibrary::shared());
    if (!art)
        return std::nullopt;
    if (divide > 1)
        art = shrunk(*art, divide);
    // Must follow the shrinking: the size passed is that of the final canvas, and shrunk does not
    // carry an animation over.
    art->anim = anim(asset, divide, { art->canvas->width(), art->canvas->height() });
    return art;
}

std::optional<PropAnim> LibraryCustoms::anim(const LibraryAsset& asset, std::int64_t divide, FrameSize size)
{
    if (asset.states.empty())
        return std::nullopt;
    std::shared_ptr<const AssetLibrary> library = AssetLibrary::shared();
    PropAnim anim;
    for (const auto& [name, range] : asset.states) {
        std::vector<std::shared_ptr<Canvas>>& frames = anim.states[name];
        for (std::int64_t i = range.first; i < range.first + range.count; ++i) {
            std::optional<Canvas> canvas = library->frameCanvas(asset, i);
            if (!canvas)
                continue;
            if (divide >= 2)
                canvas = shrink(*canvas, divide);
            // Frames that fail to load or differ in size are skipped, so a state may end up
            // shorter or empty. Those kept can share the art's foot point.
            if (canvas->width() == size.w && canvas->height() == size.h)
                frames.push_back(std::make_shared<Canvas>(std::move(*canvas)));
        }
    }
    // Other states may be empty, but without a single idle frame there is no animation at all.
    auto idle = anim.states.find("idle");
    if (idle == anim.states.end() || idle->second.empty())
        return std::nullopt;
    anim.facesRight = true;
    // The width is the one after shrinking: a sheet frame 180 wide at divide 2 counts as 90 and
    // still gets a wander of 8 or 12.
    anim.wander = size.w >= 91 ? 0 : asset.motion ? 8
                                                  : 12;
    anim.source = PropAnim::Source { asset.id, divide };
    return anim;
}

// Takes the middle pixel of each k by k block instead of averaging, so no new colours appear. At k
// = 3 a width of 10 becomes 3, read from columns 1, 4 and 7; the leftover column is dropped.
Canvas LibraryCustoms::shrink(const Canvas& canvas, std::int64_t k)
{
    k = std::max<std::int64_t>(k, 1);
    const int w = int(std::max<std::int64_t>(1, canvas.width() / k));
    const int h = int(std::max<std::int64_t>(1, canvas.height() / k));
    Canvas out(w, h);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            std::int64_t x = k / 2 + i * k;
            std::int64_t y = k / 2 + j * k;
            // Can fail only where a side shorter than k was raised to 1; that pixel then stays as
            // the new canvas has it.
            if (x < canvas.width() && y < canvas.height()) {
                RGBA p = canvas.get(int(x), int(y));
                if (p.a > 0)
                    out.px[std::size_t(j) * std::size_t(w) + std::size_t(i)] = p;
            }
        }
    }
    return out;
}

PropArt LibraryCustoms::shrunk(const PropArt& art, std::int64_t k)
{
    k = std::max<std::int64_t>(k, 1);
    const double d = double(k);
    // The foot point is cut to whole pixels, so 50 at k = 3 becomes 16, while shadow and blocker
    // keep their fractions.
    PropArt out(std::make_shared<Canvas>(shrink(*art.canvas, k)), int(art.footX / k), int(art.footY / k),
        { art.shadow.dx / d, art.shadow.dy / d, art.shadow.rx / d, art.shadow.ry / d }, { art.blocker.w / d, art.blocker.h / d });
    out.sway = art.sway;
    out.natural = art.natural;
    return out;
}

}
