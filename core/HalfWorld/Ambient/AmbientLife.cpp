/*
 * Ties the ambient life of a top-down world to its scene. On the first update the plug-in hangs a
 * holder node on the camera and builds a HalfAmbience into it; later updates find that node by
 * name and step the life. The life reads the scene through a host that holds only a weak pointer,
 * because the scene's tree owns the life and a strong one would keep the scene alive for good.
 */
#include "core/HalfWorld/Ambient/AmbientLife.h"

#include "core/HalfWorld/Ambient/HalfAmbience.h"
#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "core/HalfWorld/Scene/ScenePlugins.h"

namespace dioravel::AmbientLife {

namespace {

// The scene as ambient life sees it, held weakly.
class SceneHost final : public AmbientHost {
public:
    // The scene must already be owned by a shared_ptr, or shared_from_this fails. Spec and map are
    // kept here, so both can still be read once the scene is gone.
    explicit SceneHost(HalfWorldScene& scene)
        : m_scene(std::static_pointer_cast<HalfWorldScene>(scene.shared_from_this()))
        , m_spec(scene.theme.spec)
        , m_map(scene.map)
        , m_random(scene.random())
    {
    }

    Node* world() override { return m_scene.lock().get(); }
    Node* camera() override
    {
        auto scene = m_scene.lock();
        return scene ? scene->sceneCamera().node.get() : nullptr;
    }
    const WorldSpec& spec() const override { return m_spec; }
    const WorldMap& map() const override { return *m_map; }
    Point cameraPosition() const override
    {
        auto scene = m_scene.lock();
        return scene ? scene->sceneCamera().node->position : Point {};
    }
    Size viewSize() const override
    {
        auto scene = m_scene.lock();
        return scene ? scene->size : Size {};
    }
    Point hero() const override
    {
        auto scene = m_scene.lock();
        return scene ? scene->avatar().pos : Point {};
    }
    std::span<const Rect> blockers() const override
    {
        auto scene = m_scene.lock();
        // The span points into the scene's grid and outlives the local lock, so use it at once and
        // do not keep it.
        return scene ? std::span<const Rect>(scene->grid().blockers) : std::span<const Rect>();
    }
    std::optional<double> skyNight() const override
    {
        auto scene = m_scene.lock();
        // None makes HalfAmbience fall back on the world's own night setting.
        if (!scene || !scene->sky)
            return std::nullopt;
        return scene->sky->night();
    }
    RandomSource& random() override { return m_random; }

private:
    std::weak_ptr<HalfWorldScene> m_scene;
    const WorldSpec m_spec;
    std::shared_ptr<const WorldMap> m_map;
    // The scene's source, which outlives the life held in the scene's tree.
    RandomSource& m_random;
};

// Holds a scene's ambient life in its tree, so the life lives as long as the scene.
class LifeNode final : public Node {
public:
    static constexpr std::string_view nodeName = "ambient-life";
    std::shared_ptr<HalfAmbience> life;
};

class AmbientPlugin final : public ScenePlugin {
public:
    bool serves(const WorldSpec& spec) const override { return spec.layout != WorldSpec::Layout::baked; }

    void update(HalfWorldScene& scene, double dt) const override
    {
        // On the camera, whose children are few, so the search stays short.
        LifeNode* holder = nullptr;
        for (const auto& child : scene.sceneCamera().node->children()) {
            if (child->name == LifeNode::nodeName) {
                // Unchecked cast: among the camera's children only a LifeNode may carry this name.
                holder = static_cast<LifeNode*>(child.get());
                break;
            }
        }
        if (!holder) {
            auto made = std::make_shared<LifeNode>();
            made->name = std::string(LifeNode::nodeName);
            scene.sceneCamera().node->addChild(made);
            made->life = HalfAmbience::make(std::make_shared<SceneHost>(scene), scene.props().ambienceItems);
            // This frame only builds; stepping starts with the next one.
            return;
        }
        holder->life->update(dt);
    }
};

}

std::shared_ptr<const ScenePlugin> plugin()
{
    return std::make_shared<const AmbientPlugin>();
}

}
