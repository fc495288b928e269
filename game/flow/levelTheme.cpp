#include "game/flow/levelTheme.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/look/Camera.h"
#include "engine/look/Renderer.h"
#include "engine/scene/Node.h"

namespace game {

namespace {

const glm::quat kFacing{1.f, 0.f, 0.f, 0.f};
const glm::quat kTurned{0.f, 0.f, 1.f, 0.f};  // half a turn about y: the left side's edge faces out

// A theme's template, parsed the first time a level wears it; one that does not load is left
// out of the scenery, with its errors logged.
engine::Prefab scenery(const engine::DeferredPrefab& d) {
    std::vector<std::string> errors;
    engine::Prefab p = d.load(&errors);
    for (const std::string& e : errors) engine::logError(e);
    return p;
}

void spawnAt(const engine::DeferredPrefab& d, engine::Node& parent, const glm::vec3& position) {
    if (const engine::Prefab p = scenery(d)) p.spawn(position, kFacing, &parent);
}

}  // namespace

void applyTheme(const themeSO& theme, engine::Object& level, engine::Node* ground,
                const engine::Node* finish, engine::Camera* camera) {
    if (camera) {
        camera->clearColor = theme.skyColor;
        camera->horizonColor = theme.horizonColor;
        camera->sunColor = theme.sunColor;
        camera->sunDirection = theme.sunDirection;
        camera->skyLight = theme.skyLight;
        camera->groundLight = theme.groundLight;
        camera->fogColor = theme.fogColor;
        camera->fogStart = theme.fogStart;
        camera->fogDensity = theme.fogDensity;
    }
    engine::Node& root = level.node();
    if (finish) spawnAt(theme.finishArch, root, glm::vec3(0.f, 0.f, finish->position().z));
    if (!ground) return;
    if (theme.groundMaterial)
        if (auto* r = ground->object().get<engine::Renderer>())
            r->setMaterial(theme.groundMaterial);

    const glm::vec3 centre = ground->position();
    const glm::vec3 size = ground->localScale();
    const float halfWidth = size.x * 0.5f;
    const float zStart = centre.z - size.z * 0.5f;
    const float zEnd = centre.z + size.z * 0.5f;
    // The start arch stands over the start line, just ahead of the hero.
    spawnAt(theme.startArch, root, glm::vec3(centre.x, 0.f, 1.f));
    if (const engine::Prefab edge = scenery(theme.edge))
        for (float side : {-1.f, 1.f}) {
            const glm::quat facing = side > 0.f ? kFacing : kTurned;
            const float x = centre.x + side * halfWidth;
            if (theme.edgeLength <= 0.f) {
                engine::Object& e = edge.spawn(glm::vec3(x, 0.f, centre.z), facing, &root);
                e.node().setLocalScale(glm::vec3(1.f, 1.f, size.z));
                continue;
            }
            for (float z = zStart + theme.edgeLength * 0.5f; z < zEnd; z += theme.edgeLength)
                edge.spawn(glm::vec3(x, 0.f, z), facing, &root);
        }
    if (theme.sideProps.empty() || theme.propSpacing <= 0.f) return;
    // A fixed walk through the props (no random draw, so the run's random sequence is untouched),
    // the two sides half a spacing apart.
    const std::size_t n = theme.sideProps.size();
    std::vector<engine::Prefab> props;
    for (const engine::DeferredPrefab& d : theme.sideProps) props.push_back(scenery(d));
    std::size_t pick = 0;
    for (float z = zStart + theme.propSpacing * 0.5f; z < zEnd + 30.f;
         z += theme.propSpacing * 0.5f, ++pick) {
        const float side = (pick % 2 == 0) ? -1.f : 1.f;
        const engine::Prefab& p = props[(pick * 5 + pick / n) % n];
        // Props are authored for the right side (outwards is +x) and turned round on the left.
        if (p)
            p.spawn(glm::vec3(centre.x + side * (halfWidth + theme.propOffset), 0.f, z),
                    side > 0.f ? kFacing : kTurned, &root);
    }
}

}  // namespace game
