#include "engine/core/Math.h"

namespace engine {

glm::quat eulerToQuat(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

float wrapAngle(float a) {
    float w = std::fmod(a, 360.f);
    if (w < 0.f) w += 360.f;
    if (w >= 360.f) w -= 360.f;
    // Tiny negative noise must not report 359.9999.
    if (360.f - w < 1e-4f) w = 0.f;
    if (w < 1e-4f) w = 0.f;
    return w;
}

float deltaAngle(float from, float to) {
    float d = std::fmod(to - from, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d <= -180.f) d += 360.f;
    return d;
}

glm::vec3 quatToEuler(const glm::quat& qIn) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // glm is column-major: m[col][row]. R = Ry Rx Rz, so R(1,2) = -sin x.
    const float r12 = m[2][1];
    float x, y, z;
    const float sx = glm::clamp(-r12, -1.f, 1.f);
    x = std::asin(sx);
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        z = 0.f;
        y = std::atan2(-m[0][2], m[0][0]);
    }
    glm::vec3 e = glm::degrees(glm::vec3(x, y, z));
    return {wrapAngle(e.x), wrapAngle(e.y), wrapAngle(e.z)};
}

}  // namespace engine
