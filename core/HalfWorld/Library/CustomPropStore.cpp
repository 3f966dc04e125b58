/*
 * Keeps the art of custom props under a key of world and prop, and answers at once with the best
 * picture it has. art looks for finished art, a preview, catalog art and then a placeholder;
 * request subscribes to something better and calls start. start uses a matching library asset or
 * posts a job to the hook's drawer, whose answers return through the queue to gotPartial and
 * deliver, and from there to finalize and notify. Similar props share one drawing through m_alias,
 * so a key is resolved before its art is looked up.
 */
#include "core/HalfWorld/Library/CustomPropStore.h"

#include "core/HalfWorld/CustomProps/Fallback.h"
#include "core/HalfWorld/Library/CustomPropHook.h"
#include "core/HalfWorld/Library/LibraryCustoms.h"
#include "core/HalfWorld/Library/PropsFolder.h"
#include "core/HalfWorld/Props/PropLibraryArt.h"
#include "core/HalfWorld/Props/PropResolve.h"
#include "core/HalfWorld/Sway/Sway.h"
#include "platform/base/Log.h"
#include "platform/runloop/MainQueue.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <cmath>

namespace dioravel::CustomPropStore {

namespace {

constexpr std::string_view flipSuffix = "|flip";
constexpr std::string_view wadeSuffix = "|wade";
constexpr std::string_view stopWords[] { "a", "an", "the", "of", "with", "and", "great", "giant", "big", "old", "ancient", "small" };

bool dropSuffix(std::string& key, std::string_view suffix)
{
    if (!key.ends_with(suffix))
        return false;
    key.resize(key.size() - suffix.size());
    return true;
}

// The last run of letters of the lower-cased name.
std::string head(std::string_view name)
{
    std::vector<std::string> runs = Text::letterWords(name);
    return runs.empty() ? std::string() : runs.back();
}

// includes needs both ranges sorted, which std::set guarantees.
bool subset(const std::set<std::string>& inner, const std::set<std::string>& outer)
{
    return std::ranges::includes(outer, inner);
}

std::string withoutLastCharacter(const std::string& word)
{
    Text::WordEnding ending(word);
    return ending.length() ? ending.dropping(1) : word;
}

}

// The world and the bar come first; adopt relies on that prefix to compare props of one world
// only.
std::string key(std::string_view world, const LayoutPlan::CustomProp& prop)
{
    std::string key(world);
    key += '|';
    key += prop.key();
    return key;
}

std::set<std::string> words(std::string_view name)
{
    std::set<std::string> result;
    for (std::string& run : Text::letterWords(name)) {
        // The plural s goes before the other tests, but only from words of five letters or more
        // that do not end in ss. "Giant Oak Trees of Glass" gives glass, oak and tree.
        Text::WordEnding ending(run);
        if (ending.endsWith("s") && ending.length() >= 5 && !ending.endsWith("ss"))
            run = ending.dropping(1);
        if (Text::WordEnding(run).length() < 3 || std::ranges::find(stopWords, run) != std::end(stopWords))
            continue;
        result.insert(std::move(run));
    }
    return result;
}

// Mixes each byte in by xor and multiplication, with unsigned wrap-around, and reduces the result
// to 0 up to 99990. It depends on the key alone, so a prop gets the same seed in every run; a
// change here would alter the drawings.
std::int64_t seed(std::string_view key)
{
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char b : key)
        h = (h ^ b) * 1099511628211ull;
    return std::int64_t(h % 99991u);
}

// m_self is a handle for queued work, which keeps only weak pointers to it. They expire with the
// store, so late answers find nothing to call. The queue is held by reference and must outlive the
// store.
Store::Store(MainQueue& queue, std::filesystem::path folder)
    : m_queue(queue)
    , m_folder(std::move(folder))
    , m_self(std::make_shared<Store*>(this))
{
}

Store::~Store() = default;

Store& Store::shared()
{
    static Store instance(MainQueue::shared(), propsFolder());
    return instance;
}

std::string Store::resolved(const std::string& key) const
{
    auto alias = m_alias.find(key);
    return alias != m_alias.end() ? alias->second : key;
}

// Lets a prop borrow the drawing of an early one from the same world and of the same size, so that
// near-identical names are drawn once. The first match in the order of prefetchEarly wins.
void Store::adopt(const LayoutPlan::CustomProp& prop, const std::string& key, std::string_view world)
{
    // Early props keep their own drawing, and so do counted, small and house props and those the
    // asset library can supply.
    bool early = std::ranges::any_of(m_early, [&](const auto& entry) { return entry.first == key; });
    if (m_alias.contains(key) || early || prop.count || prop.size == "house" || prop.size == "small" || LibraryCustoms::match(prop))
        return;
    // A name without words would be a subset of every prop's words: it shares no drawing.
    std::set<std::string> own = words(prop.name);
    if (own.empty())
        return;
    std::string last = head(prop.name);
    std::string prefix = std::string(world) + "|";
    for (const auto& [earlyKey, earlyProp] : m_early) {
        if (!earlyKey.starts_with(prefix) || earlyProp.size != prop.size)
            continue;
        std::set<std::string> theirs = words(earlyProp.name);
        if (theirs.empty())
            continue;
        // "Stone Bridge" borrows from "Old Stone Bridge with Lanterns", as its words are all
        // there. For large props the last word is enough. It is also tried without its final
        // letter, because words() drops the plural: "Ruined Towers" finds "Castle Tower".
        bool matches = subset(own, theirs)
            || (prop.size == "large" && !last.empty() && (theirs.contains(last) || theirs.contains(withoutLastCharacter(last))));
        if (matches) {
            m_alias[key] = earlyKey;
            return;
        }
    }
}

void Store::registerProp(const LayoutPlan::CustomProp& prop, std::string_view world, const Palette& palette)
{
    std::string k = key(world, prop);
    adopt(prop, k, world);
    // A borrowing key starts no job of its own; the job of the key it points to serves both.
    if (m_alias.contains(k))
        return;
    // While a job runs or art exists the request stays as it was, so its palette and seed remain
    // those the drawing was made with. Before that, the latest call wins.
    if (!m_inFlight.contains(k) && !m_art.contains(k))
        m_requests.insert_or_assign(k, Request { prop, palette, seed(k) });
    start(k);
}

void Store::prefetchEarly(const LayoutPlan::CustomProp& prop, std::string_view world, const Palette& palette)
{
    std::lock_guard guard(m_lock);
    std::string k = key(world, prop);
    auto entry = std::ranges::find_if(m_early, [&](const auto& e) { return e.first == k; });
    if (entry != m_early.end())
        entry->second = prop;
    else
        m_early.emplace_back(k, prop);
    // Must follow the entry in m_early: adopt then sees the key as early and makes no alias for
    // it.
    registerProp(prop, world, palette);
}

void Store::prefetch(const LayoutPlan::CustomProp& prop, std::string_view world, const Palette& palette)
{
    std::lock_guard guard(m_lock);
    registerProp(prop, world, palette);
}

PropArt Store::art(const LayoutPlan::CustomProp& prop, std::string_view world, const PaintContext& paint, bool flip)
{
    const Palette& palette = paint.palette;
    std::lock_guard guard(m_lock);
    std::string own = key(world, prop);
    adopt(prop, own, world);
    std::string k = resolved(own);
    // Recorded here too, so that request can start a job for a prop nobody prefetched. emplace
    // leaves an existing request as it is.
    if (!m_requests.contains(k))
        m_requests.emplace(k, Request { prop, palette, seed(k) });

    if (std::optional<PropArt> final = ready(k)) {
        PropArt art = withSway(std::move(*final), k);
        if (flip)
            art = flipped(art);
        art.isCustom = true;
        return art;
    }
    PropArt art = [&] {
        if (auto partial = m_partial.find(k); partial != m_partial.end())
            return partial->second;
        if (std::optional<PropArt> library = libraryArt(k, prop, paint))
            return *library;
        return placeholder(prop, palette);
    }();
    if (flip)
        art = flipped(art);
    // The resolved key plus the flip mark is what request takes apart again to turn the finished
    // art the same way.
    art.customKey = flip ? k + std::string(flipSuffix) : k;
    art.isCustom = true;
    return art;
}

std::optional<PropArt> Store::ready(std::string_view key)
{
    // art and request already hold m_lock when they call this, so the lock has to be one that the
    // same thread can take again.
    std::lock_guard guard(m_lock);
    std::string k = resolved(std::string(key));
    if (auto art = m_art.find(k); art != m_art.end())
        return art->second;
    std::optional<DiskArt> disk = loadDisk(m_folder, k);
    if (!disk)
        return std::nullopt;
    // A stand-in kept by an earlier run shows while the prop is drawn again.
    if (disk->interim) {
        m_partial.try_emplace(k, std::move(disk->art));
        return std::nullopt;
    }
    // Kept in memory so the files are read once; start also takes this as the sign that nothing
    // needs drawing.
    m_art.insert_or_assign(k, disk->art);
    return std::move(disk->art);
}

// Calls update with true when the art is final. If it is ready already, that happens before this
// returns; otherwise update may get previews first.
void Store::request(std::string_view key, Update update)
{
    std::lock_guard guard(m_lock);
    std::string base(key);
    // The marks come off from the end, so a key must carry them as "|flip|wade". In the other
    // order the wade mark would stay in the key and no art would be found.
    bool wade = dropSuffix(base, wadeSuffix);
    bool flip = dropSuffix(base, flipSuffix);
    std::string k = resolved(base);
    // Wading art stands in its world's sea, whenever its drawing arrives.
    auto registered = m_requests.find(k);
    const Palette palette = registered != m_requests.end() ? registered->second.palette : Palette::village;
    // Applied to previews and final art alike, so a waiter sees the same variant throughout. The
    // stored art stays unflipped and dry for other users of the key.
    auto transform = [this, k, flip, wade, palette](PropArt art) {
        art = withSway(std::move(art), k);
        if (flip)
            art = flipped(art);
        if (wade)
            art = wading(art, palette);
        return art;
    };
    if (std::optional<PropArt> final = ready(k)) {
        update(transform(std::move(*final)), true);
        return;
    }
    // Waiting comes before starting, so the answer cannot arrive ahead of its listener.
    m_waiting[k].push_back([transform, update = std::move(update)](const PropArt& art, bool final) { update(transform(art), final); });
    start(k);
}

// Settles props whose drawing has not arrived, with the latest preview or else a substitute. Keys
// that are final already or were never registered are skipped.
void Store::finalizeNow(std::span<const std::string> keys)
{
    std::lock_guard guard(m_lock);
    for (const std::string& key : keys) {
        std::string k = resolved(key);
        auto request = m_requests.find(k);
        if (m_art.contains(k) || request == m_requests.end())
            continue;
        PropArt art = [&] {
            if (auto partial = m_partial.find(k); partial != m_partial.end())
                return partial->second;
            return substitute(request->second);
        }();
        // From here on a late drawing goes to disk only, as deliver checks this set. The art is
        // saved as interim, so the next run shows it but draws again.
        m_forced.insert(k);
        save(k, art, true);
        finalize(k, std::move(art));
    }
}

// May be called repeatedly: a key with art, with a running job or without a request is left alone.
// The caller must hold m_lock.
void Store::start(const std::string& key)
{
    auto found = m_requests.find(key);
    if (m_art.contains(key) || m_inFlight.contains(key) || found == m_requests.end())
        return;
    const Request& request = found->second;
    if (startCreature(key, request))
        return;
    // Marked before the job is posted, so a second call in the meantime does not post another.
    m_inFlight.insert(key);

    const LayoutPlan::CustomProp& prop = request.prop;
    CustomPropHook::Job job { prop.name, request.palette, request.seed, std::nullopt };
    if (!prop.description.empty())
        job.text += ": " + prop.description;
    std::string said = Text::lowercased(prop.name + " " + prop.description);
    if (said.find("treehouse") != std::string::npos || said.find("tree house") != std::string::npos || said.find("tree-house") != std::string::npos) {
        job.text += ". Draw a house built into and on a big tree: a thick brown trunk and roots visible from the ground up to the house, "
                    "the house (walls, door, windows, roof) sitting in the branches, the leafy crown above and around it. Not a dome.";
    }
    if (prop.size == "house")
        job.text += ". It is a building: walls, a door at the bottom, windows and a roof must read clearly.";
    if (prop.size != "small")
        job.target = prop.artSize();

    // Copied now, so replacing the drawer later does not affect a job already waiting in the
    // queue.
    CustomPropHook::Drawer drawer = CustomPropHook::draw();
    std::weak_ptr<Store*> self = m_self;
    MainQueue& queue = m_queue;
    // The job starts on a later turn of the queue, never inside the call that asked for it.
    queue.post([drawer = std::move(drawer), job = std::move(job), key, self, &queue]() mutable {
        if (self.expired())
            return;
        // Answered like a failed drawing, so waiters get a substitute and the key does not stay in
        // flight for good.
        if (!drawer) {
            (*self.lock())->deliver(key, std::nullopt);
            return;
        }
        // The drawer may answer from any thread; posting brings the answer to the queue before the
        // store is touched.
        auto partial = [key, self, &queue](PropArt art) {
            queue.post([key, self, art = std::move(art)]() mutable {
                if (auto store = self.lock())
                    (*store)->gotPartial(key, std::move(art));
            });
        };
        auto finish = [key, self, &queue](std::optional<PropArt> art) {
            queue.post([key, self, art = std::move(art)]() mutable {
                if (auto store = self.lock())
                    (*store)->deliver(key, std::move(art));
            });
        };
        drawer(std::move(job), std::move(partial), std::move(finish));
    });
}

// True means the asset library supplied the art and no drawing is needed. On false nothing has
// been changed, and start goes on to the drawer.
bool Store::startCreature(const std::string& key, const Request& request)
{
    std::optional<LibraryAsset> asset = LibraryCustoms::match(request.prop);
    if (!asset)
        return false;
    std::int64_t divide = 1;
    if (asset->scale >= 2) {
        double th = request.prop.artSize().height;
        double h = double(asset->size.h);
        // Picks full size or division by the scale, whichever height is nearer to the target as a
        // ratio; logarithms count twice too tall and half too tall alike. An asset 64 high with
        // scale 4 is divided for a target of 20 (16 against 64) but kept whole for 40. A tie
        // divides.
        double whole = std::abs(std::log(h / th));
        double shrunk = std::abs(std::log(h / double(asset->scale) / th));
        divide = whole < shrunk ? 1 : asset->scale;
    }
    std::optional<PropArt> art = LibraryCustoms::art(*asset, divide);
    if (!art)
        return false;
    art->isCustom = true;
    m_art.insert_or_assign(key, *art);
    m_partial.erase(key);
    save(key, *art, false);
    Log::topic("custom " + request.prop.name, "library " + asset->id);
    // Told on a later turn, like a drawing; `ready` already has the art.
    std::weak_ptr<Store*> self = m_self;
    m_queue.post([self, key, art = std::move(*art)] {
        if (auto store = self.lock())
            (*store)->notify(key, art);
    });
    return true;
}

void Store::gotPartial(const std::string& key, PropArt art)
{
    std::lock_guard guard(m_lock);
    // A preview that was still queued when the art became final must not replace it.
    if (m_art.contains(key))
        return;
    m_partial.insert_or_assign(key, art);
    if (auto waiting = m_waiting.find(key); waiting != m_waiting.end()) {
        // A waiter may subscribe again while it is told.
        std::vector<Update> waiters = waiting->second;
        // Waiters stay registered after a preview; only notify removes them.
        for (const Update& update : waiters)
            update(art, false);
    }
    // Runs over a copy, so an observer may change the list while it is told.
    for (const Observer& observer : std::vector<Observer>(onPartial))
        observer(key);
}

void Store::deliver(const std::string& key, std::optional<PropArt> result)
{
    std::lock_guard guard(m_lock);
    // Only a running job's first answer counts.
    if (!m_inFlight.erase(key))
        return;
    if (m_forced.contains(key)) {
        // The scene keeps the substitute; the next run shows the drawing.
        if (result)
            saveDisk(m_folder, *result, key);
        return;
    }
    auto request = m_requests.find(key);
    // Without a drawing the substitute needs the request; if there is none, the key is left
    // without art and can be started again.
    if (!result && request == m_requests.end())
        return;
    // Only a real drawing is saved. A substitute after a failure lasts for this run, so the next
    // one tries again.
    if (result)
        save(key, *result, false);
    finalize(key, result ? std::move(*result) : substitute(request->second));
}

// Tries the installed fallback by name, fitted to the prop's size. Failing that, a large prop gets
// a stub, as a gap would show, and any other gets empty art.
PropArt Store::substitute(const Request& request) const
{
    if (const CustomProps::Fallback& fallback = CustomProps::fallback()) {
        if (std::optional<PropArt> art = fallback(request.prop.name, request.palette, request.seed))
            return upscaled(*art, request.prop);
    }
    if (request.prop.size == "large")
        return stub(request.prop, request.palette, request.seed);
    return empty();
}

void Store::finalize(const std::string& key, PropArt art)
{
    // Stored before anyone is told, so a callback that asks for the key again already gets the
    // final art.
    m_art.insert_or_assign(key, art);
    m_partial.erase(key);
    notify(key, art);
}

void Store::notify(const std::string& key, const PropArt& art)
{
    std::lock_guard guard(m_lock);
    if (auto waiting = m_waiting.find(key); waiting != m_waiting.end()) {
        // Taken out of the map before the calls, so each waiter hears the final art once and may
        // subscribe anew meanwhile. Callbacks run with m_lock held and must not wait for another
        // thread that needs the store.
        std::vector<Update> waiters = std::move(waiting->second);
        m_waiting.erase(waiting);
        for (const Update& update : waiters)
            update(art, true);
    }
    for (const Observer& observer : std::vector<Observer>(onArrive))
        observer(key);
}

PropArt Store::withSway(PropArt art, const std::string& key) const
{
    // Zero or more is a sway the art brought along and is kept; a negative one is filled in from
    // the prop's name.
    if (art.sway >= 0)
        return art;
    std::string_view name;
    if (auto request = m_requests.find(key); request != m_requests.end())
        name = request->second.prop.name;
    else if (auto early = std::ranges::find_if(m_early, [&](const auto& e) { return e.first == key; }); early != m_early.end())
        name = early->second.name;
    art.sway = Sway::base(name);
    return art;
}

std::optional<PropArt> Store::libraryArt(const std::string& key, const LayoutPlan::CustomProp& prop, const PaintContext& paint)
{
    // Drawn once per key, with the paint of the first call, and reused while the real drawing is
    // awaited.
    if (auto kept = m_library.find(key); kept != m_library.end())
        return kept->second;
    if (!PropLibrary::resolve(prop.name).kind)
        return std::nullopt;
    PropArt art = upscaled(PropLibrary::art(prop.name, seed(key), paint), prop);
    m_library.insert_or_assign(key, art);
    return art;
}

// The key's files and those of every key that shares its drawing.
void Store::save(const std::string& key, const PropArt& art, bool interim) const
{
    saveDisk(m_folder, art, key, interim);
    // Written under the borrowing keys as well, so a later run finds the art even if it makes no
    // alias for them.
    for (const auto& [alias, early] : m_alias) {
        if (early == key)
            saveDisk(m_folder, art, alias, interim);
    }
}

PropArt art(const LayoutPlan::CustomProp& prop, std::string_view world, const PaintContext& paint, bool flip)
{
    return Store::shared().art(prop, world, paint, flip);
}

std::optional<PropArt> ready(std::string_view key)
{
    return Store::shared().ready(key);
}

}
