#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/physics/Physics.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneContext.h"

namespace engine {

void BoxCollider::awake() {
    physics().add(*this);
}
void BoxCollider::onDestroy() {
    physics().remove(*this);
}
void BoxCollider::enabledChanged() {
    // A collider not registered (not awake yet, or waiting in a pool) has nothing to tell.
    if (physicsIndex_ != std::numeric_limits<std::size_t>::max()) physics().enabledChanged(*this);
}

Aabb BoxCollider::worldBounds() const {
    const Node& n = node();
    const std::uint64_t matrix = n.matrixVersion();
    // Bit for bit the same centre and size: the kept bounds are the ones working them out gives.
    if (matrix == boundsMatrix_ && std::memcmp(&center, &boundsCenter_, sizeof center) == 0 &&
        std::memcmp(&size, &boundsSize_, sizeof size) == 0)
        return bounds_;
    const glm::mat4 w = n.worldMatrix();
    const glm::vec3 c(w * glm::vec4(center, 1.f));
    const glm::vec3 h = glm::abs(size) * 0.5f;
    glm::vec3 e;
    for (int i = 0; i < 3; ++i)
        e[i] = std::fabs(w[0][i]) * h.x + std::fabs(w[1][i]) * h.y + std::fabs(w[2][i]) * h.z;
    bounds_ = {c - e, c + e};
    boundsCenter_ = center;
    boundsSize_ = size;
    boundsMatrix_ = matrix;
    return bounds_;
}

bool BoxCollider::intersectRay(const glm::vec3& origin, const glm::vec3& unitDirection,
                               float& distance) const {
    // In the box's own space the box is axis-aligned; an affine map keeps the ray parameter, so
    // the distance found there is the world distance along the unit direction.
    const glm::mat4 w = node().worldMatrix();
    if (glm::determinant(w) == 0.f) return false;
    const glm::mat4 inv = glm::inverse(w);
    const glm::vec3 o(inv * glm::vec4(origin, 1.f));
    const glm::vec3 d(inv * glm::vec4(unitDirection, 0.f));
    const glm::vec3 h = glm::abs(size) * 0.5f;
    const glm::vec3 lo = center - h, hi = center + h;
    float tMin = 0.f, tMax = std::numeric_limits<float>::infinity();
    for (int a = 0; a < 3; ++a) {
        if (d[a] == 0.f) {
            if (o[a] < lo[a] || o[a] > hi[a]) return false;
            continue;
        }
        float t1 = (lo[a] - o[a]) / d[a], t2 = (hi[a] - o[a]) / d[a];
        if (t1 > t2) std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return false;
    }
    distance = tMin;
    return true;
}

}  // namespace engine
