/*
 * Passes one build's requests to the program-wide store and relays the store's news back. The keys
 * asked for are remembered in a shared record, which lets one arrival be reported under several
 * keys and also tells the store's callbacks whether this build still exists.
 */
#include "core/HalfWorld/WorldBuild/SharedPropStore.h"

#include "core/HalfWorld/Library/CustomPropStore.h"

#include <vector>

namespace dioravel::WorldBuild {

SharedPropStore::SharedPropStore(CustomPropStore::Store& store)
    : m_store(store)
{
}

void SharedPropStore::prefetch(const LayoutPlan::CustomProp& prop, const std::string& world, const Palette& palette)
{
    // Recorded before the store is asked, so the key is already known if its drawing arrives
    // during the call.
    m_asked->keys.insert(CustomPropStore::key(world, prop));
    m_store.prefetch(prop, world, palette);
}

void SharedPropStore::prefetchEarly(const LayoutPlan::CustomProp& prop, const std::string& world, const Palette& palette)
{
    // An early guess is not recorded: only keys of planned props are looked up when another
    // drawing arrives.
    m_store.prefetchEarly(prop, world, palette);
}

bool SharedPropStore::ready(const std::string& key) const
{
    return m_store.ready(key).has_value();
}

void SharedPropStore::finalizeNow(const std::set<std::string>& keys)
{
    const std::vector<std::string> listed(keys.begin(), keys.end());
    m_store.finalizeNow(listed);
}

void SharedPropStore::observe(Observer onArrive, Observer onPartial)
{
    // The store outlives every build: its observers reach this one's keys only while they exist.
    std::weak_ptr<Asked> weak = m_asked;
    // The callbacks hold the store and not this object, which may be gone when they run.
    CustomPropStore::Store* store = &m_store;
    m_store.onArrive.push_back([weak, store, onArrive = std::move(onArrive)](const std::string& key) {
        // Holding the record for the whole call keeps both sets alive even if onArrive ends the
        // build.
        auto asked = weak.lock();
        if (!asked)
            return;
        asked->told.insert(key);
        onArrive(key);
        // Keys that share the arrived drawing have their art now too.
        for (const std::string& other : std::vector<std::string>(asked->keys.begin(), asked->keys.end())) {
            // If keys A and B share a drawing and A arrives, B is found ready and told as well;
            // marking it first stops a nested arrival from telling it again in this loop.
            if (!asked->told.contains(other) && store->ready(other)) {
                asked->told.insert(other);
                onArrive(other);
            }
        }
    });
    m_store.onPartial.push_back([weak, onPartial = std::move(onPartial)](const std::string& key) {
        if (weak.lock())
            onPartial(key);
    });
}

}
