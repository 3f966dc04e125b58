#pragma once

#include "core/HalfWorld/WorldBuild/BuildServices.h"

#include <memory>
#include <set>
#include <string>

namespace dioravel::CustomPropStore {
class Store;
}

namespace dioravel::WorldBuild {

// The custom-prop store of the program as one build sees it. A planned prop whose drawing the
// store shares with an earlier guess is told arrived when that drawing arrives, under its own key.
class SharedPropStore final : public PropStore {
public:
    explicit SharedPropStore(CustomPropStore::Store& store);

    void prefetch(const LayoutPlan::CustomProp& prop, const std::string& world, const Palette& palette) override;
    void prefetchEarly(const LayoutPlan::CustomProp& prop, const std::string& world, const Palette& palette) override;
    std::string resolved(const std::string& key) const override { return key; }
    bool ready(const std::string& key) const override;
    void finalizeNow(const std::set<std::string>& keys) override;
    void observe(Observer onArrive, Observer onPartial) override;

private:
    struct Asked {
        std::set<std::string> keys; // every key this build asked for
        std::set<std::string> told; // keys already told arrived
    };

    CustomPropStore::Store& m_store;
    std::shared_ptr<Asked> m_asked = std::make_shared<Asked>();
};

}
