#pragma once
// An authored path through waypoints, walked by distance along straight segments. Points are in
// world space, or (local) in the space of the object that owns the path.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace engine {

class TrackPath {
public:
    std::vector<glm::vec3> points;
    bool local = false;

    float length() const;
    // Both stop at the ends: distances below 0 give the start, beyond length() the end.
    glm::vec3 pointAt(float distance) const;
    // Facing along the path (forward is +z), y up.
    glm::quat rotationAt(float distance) const;
    bool operator==(const TrackPath&) const = default;

private:
    // Index of the segment holding distance and the fraction along it.
    bool locate(float distance, std::size_t& segment, float& fraction) const;
};

}  // namespace engine
