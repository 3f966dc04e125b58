/*
 * Turns a map's slots into props in three passes that share one shrinking slot list and one seeded
 * random stream. The world spec's key props choose first, then slots still free receive what they
 * suggest, then the template's decor fills what remains by role. Used slots leave the list, which
 * keeps two props off one slot. Art is drawn at the moment of placing, so the order of the passes
 * decides both the slot a prop gets and the random numbers behind its look.
 */
#include "core/HalfWorld/Placement/SlotPlacement.h"

#include "core/HalfWorld/Buildings/Dressing.h"
#include "core/HalfWorld/Buildings/Features.h"
#include "core/HalfWorld/Foundation/Props.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/Library/AssetLibrary.h"
#include "core/HalfWorld/Library/LibraryPicker.h"
#include "core/HalfWorld/MapGen/Skeletons.h"
#include "core/HalfWorld/Placement/WaterDecor.h"
#include "core/HalfWorld/Props/PropLibraryArt.h"
#include "core/HalfWorld/Props/PropResolve.h"

#include <algorithm>
#include <initializer_list>

namespace dioravel {

namespace {

using Role = PropSlot::Role;
using PropKind = PropLibrary::Kind;

constexpr std::uint64_t slotSeedOffset = 31;

bool among(PropKind kind, std::initializer_list<PropKind> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

bool isLarge(PropKind kind)
{
    return among(kind, { PropKind::dragonStatue, PropKind::lionStatue, PropKind::angelStatue, PropKind::knightStatue, PropKind::heroStatue, PropKind::obelisk, PropKind::cow, PropKind::horse, PropKind::camel, PropKind::elephant, PropKind::giraffe, PropKind::appleCart, PropKind::well, PropKind::fountain, PropKind::tent, PropKind::wagon, PropKind::windmill, PropKind::bridge, PropKind::mushroomRing, PropKind::witchHut, PropKind::deadTree, PropKind::giantMushroom, PropKind::portal, PropKind::castleTower, PropKind::iceSpire, PropKind::waterfall });
}

// The roles a key prop prefers, best first.
std::vector<Role> preferredRoles(const PropLibrary::Request& request)
{
    // The static lists are built once and callers get copies. Order matters, since a key prop
    // takes the first role that still has a slot.
    static const std::vector<Role> large { Role::centerpiece, Role::plaza, Role::terrace, Role::building, Role::gate, Role::path };
    static const std::vector<Role> waterside { Role::shore, Role::water, Role::plaza, Role::path };
    static const std::vector<Role> goods { Role::path, Role::plaza, Role::gate };
    static const std::vector<Role> floating { Role::water, Role::shore };
    static const std::vector<Role> small { Role::plaza, Role::gate, Role::path, Role::terrace, Role::centerpiece, Role::shore };
    // A name that resolves to no kind is handled as large, so it aims for the centerpiece.
    if (!request.kind)
        return large;
    PropKind kind = *request.kind;
    if (isLarge(kind) || (request.statue && among(kind, { PropKind::rowboat, PropKind::dock })))
        return large;
    // Statues leave before the animal and water kinds are tested: a flamingo statue gets the small
    // list, starting at a plaza, while a live flamingo starts at the shore.
    if (request.statue)
        return small;
    if (among(kind, { PropKind::flamingo, PropKind::duck, PropKind::swan, PropKind::heron, PropKind::frog, PropKind::turtle, PropKind::rowboat, PropKind::dock, PropKind::reeds, PropKind::coral, PropKind::shell }))
        return waterside;
    if (among(kind, { PropKind::barrels, PropKind::crates, PropKind::sacks, PropKind::flowerPots }))
        return goods;
    if (among(kind, { PropKind::lilyPads, PropKind::lotus }))
        return floating;
    return small;
}

// Kinds that may claim a centerpiece even when that slot suggests something else. In the role walk
// a slot without a suggestion in any preferred role would come first. Dock is the one kind here
// that isLarge does not list.
bool isLandmark(PropKind kind)
{
    return among(kind, { PropKind::well, PropKind::fountain, PropKind::tent, PropKind::wagon, PropKind::windmill, PropKind::dock, PropKind::bridge, PropKind::witchHut, PropKind::portal, PropKind::castleTower, PropKind::iceSpire });
}

// Working state of one placeSlots call. It copies the slots and the paint but keeps a reference to
// the spec, which must outlive it.
class SlotRun {
public:
    SlotRun(const WorldMap& map, const WorldSpec& spec, std::uint64_t seed, const WorldPaintContext& paint)
        : slots(map.slots)
        , m_spec(spec)
        , m_paint(paint)
        , m_rng(seed + slotSeedOffset)
        , m_context(LibraryPicker::context(spec, std::nullopt))
    {
    }

    std::vector<PropSlot> slots;
    std::vector<PlacedItem> placed;

    int draw(int n) { return int(m_rng.below(std::uint64_t(n))); }

    void put(const std::string& name, const PropSlot& slot)
    {
        placed.push_back({ art(name), double(slot.x), double(slot.y) });
    }

    // Looks in the asset library first and falls back to drawn art. With a filled library each
    // call takes a random number before the lookup, even if nothing is found, so the fallback art
    // of a seed also depends on whether a library is there.
    PropArt art(const std::string& name)
    {
        if (!AssetLibrary::shared()->all().empty()) {
            int r = draw(9999);
            std::optional<PropArt> found = name == "tree" ? LibraryPicker::art(LibraryPicker::Role::tree, m_context, r + 1)
                                                          : LibraryPicker::named(name, m_context, r + 1);
            if (found)
                return *found;
        }
        if (name == "palm")
            return Features::palm(draw(999) + 1, m_paint);
        if (name == "pagoda")
            return Features::pagoda(draw(999) + 1, m_paint);
        if (name == "cottage")
            return Features::building(draw(9999) + 1, Features::BuildingStyle::cottage, m_paint);
        if (name == "townhouse")
            return Features::building(draw(9999) + 1, Features::BuildingStyle::townhouse, m_paint);
        if (name == "stall")
            return Features::stall(draw(999) + 1, m_paint);
        if (name == "lantern")
            return Features::lantern(m_paint);
        if (name == "tree") {
            int seed = draw(999) + 1;
            return m_spec.trees == WorldSpec::Trees::pine ? Props::pine(seed, 1.0, m_paint) : Props::tree(seed, 0.9, m_paint);
        }
        return PropLibrary::art(std::string_view(name), draw(999) + 1, m_paint);
    }

private:
    const WorldSpec& m_spec;
    const WorldPaintContext m_paint;
    SeededRNG m_rng;
    LibraryPicker::Context m_context;
};

// The first slot that passes, taken out of the list.
template<typename Test>
std::optional<PropSlot> takeFirst(std::vector<PropSlot>& slots, Test test)
{
    auto found = std::find_if(slots.begin(), slots.end(), test);
    if (found == slots.end())
        return std::nullopt;
    PropSlot slot = *found;
    slots.erase(found);
    return slot;
}

}

std::vector<PlacedItem> Skeletons::placeSlots(const WorldMap& map, const WorldSpec& spec, std::uint64_t seed, const WorldPaintContext& paint)
{
    if (map.slots.empty())
        return {};
    SlotRun run(map, spec, seed, paint);

    for (const std::string& name : spec.keyProps.value_or(std::vector<std::string> {})) {
        PropLibrary::Request request = PropLibrary::resolve(name);
        if (request.kind && !run.slots.empty()) {
            // Kinds are compared, not names, so differently worded names of one kind match. The
            // slot then shows the key prop's own name, not its suggestion.
            auto sameKind = [&](const PropSlot& slot) { return slot.suggest && PropLibrary::resolve(*slot.suggest).kind == request.kind; };
            if (auto slot = takeFirst(run.slots, sameKind)) {
                run.put(name, *slot);
                continue;
            }
        }
        if (request.kind && isLandmark(*request.kind)) {
            if (auto slot = takeFirst(run.slots, [](const PropSlot& slot) { return slot.role == Role::centerpiece; })) {
                run.put(name, *slot);
                continue;
            }
        }
        std::vector<Role> roles = preferredRoles(request);
        std::optional<PropSlot> slot;
        // The first walk over the roles leaves slots with a suggestion alone, so that their own
        // prop can still appear in the next pass.
        for (Role role : roles) {
            if ((slot = takeFirst(run.slots, [&](const PropSlot& each) { return each.role == role && !each.suggest; })))
                break;
        }
        // The second walk accepts them too, and runs only if the first found nothing. A key prop
        // that still has no slot is dropped.
        for (std::size_t i = 0; !slot && i < roles.size(); ++i)
            slot = takeFirst(run.slots, [&](const PropSlot& each) { return each.role == roles[i]; });
        if (slot)
            run.put(name, *slot);
    }

    // put appends to placed and leaves slots alone, so this loop can run over slots. The erase
    // follows as a separate step.
    for (const PropSlot& slot : run.slots) {
        if (slot.suggest)
            run.put(*slot.suggest, slot);
    }
    std::erase_if(run.slots, [](const PropSlot& slot) { return slot.suggest.has_value(); });

    // A missing or unknown skeleton name skips the decor.
    if (std::optional<Kind> kind = spec.skeleton ? fromRawValue<Kind>(*spec.skeleton) : std::nullopt) {
        std::optional<std::string_view> prompt;
        if (spec.prompt)
            prompt = *spec.prompt;
        const bool watery = WaterDecor::takesWaterDecor(map);
        for (const DecorEntry& entry : decor(*kind, prompt)) {
            // A refused entry uses neither slots nor random numbers.
            if (!WaterDecor::fits(entry.name, entry.role == Role::water, watery))
                continue;
            int n = Dressing::cap(entry.name, entry.count);
            for (int i = 0; i < n; ++i) {
                std::optional<PropSlot> slot = takeFirst(run.slots, [&](const PropSlot& each) { return each.role == entry.role; });
                // With the role used up the entry ends early: a cap of 5 with two free slots
                // places two.
                if (!slot)
                    break;
                run.put(entry.name, *slot);
            }
        }
    }
    // placed is a member of a local, which a plain return would copy.
    return std::move(run.placed);
}

}
