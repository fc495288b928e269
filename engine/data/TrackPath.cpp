#include "engine/data/TrackPath.h"

#include <glm/gtx/quaternion.hpp>

namespace engine {

float TrackPath::length() const {
    float l = 0.f;
    for (std::size_t i = 1; i < points.size(); ++i) l += glm::distance(points[i - 1], points[i]);
    return l;
}

bool TrackPath::locate(float distance, std::size_t& segment, float& fraction) const {
    if (points.size() < 2) return false;
    float left = distance < 0.f ? 0.f : distance;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const float l = glm::distance(points[i - 1], points[i]);
        if (left <= l || i + 1 == points.size()) {
            segment = i - 1;
            fraction = l > 0.f ? (left < l ? left / l : 1.f) : 1.f;
            return true;
        }
        left -= l;
    }
    return false;
}

glm::vec3 TrackPath::pointAt(float distance) const {
    if (points.empty()) return glm::vec3(0.f);
    std::size_t s = 0;
    float f = 0.f;
    if (!locate(distance, s, f)) return points.front();
    return points[s] + (points[s + 1] - points[s]) * f;
}

glm::quat TrackPath::rotationAt(float distance) const {
    std::size_t s = 0;
    float f = 0.f;
    if (!locate(distance, s, f)) return glm::quat(1.f, 0.f, 0.f, 0.f);
    // A zero-length segment faces like the nearest one that has a direction.
    glm::vec3 dir(0.f);
    for (std::size_t i = s; i + 1 < points.size() && glm::length(dir) < 1e-6f; ++i)
        dir = points[i + 1] - points[i];
    for (std::size_t i = s; i > 0 && glm::length(dir) < 1e-6f; --i) dir = points[i] - points[i - 1];
    if (glm::length(dir) < 1e-6f) return glm::quat(1.f, 0.f, 0.f, 0.f);
    dir = glm::normalize(dir);
    glm::vec3 up(0.f, 1.f, 0.f);
    if (std::abs(glm::dot(dir, up)) > 0.9999f) up = glm::vec3(0.f, 0.f, -1.f);
    return glm::quatLookAtLH(dir, up);
}

}  // namespace engine
