#pragma once
// The pose of a scene object: local position, rotation and scale under an ordered parent chain.
// World values are derived on demand and kept until the pose of the node or of one above it
// changes; writing a world value converts it into the parent's space.
#include <algorithm>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <vector>

namespace engine {

class Object;

class Node {
public:
    explicit Node(Object& owner) : owner_(&owner) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Object& object() const { return *owner_; }

    // Local pose.
    const glm::vec3& localPosition() const { return pos_; }
    void setLocalPosition(const glm::vec3& p) {
        pos_ = p;
        moved();
    }
    const glm::quat& localRotation() const { return rot_; }
    void setLocalRotation(const glm::quat& q) {
        rot_ = q;
        moved();
    }
    const glm::vec3& localScale() const { return scale_; }
    void setLocalScale(const glm::vec3& s) {
        scale_ = s;
        moved();
    }
    glm::vec3 localEuler() const;
    void setLocalEuler(const glm::vec3& degrees);

    // World pose.
    glm::vec3 position() const;
    void setPosition(const glm::vec3& p);
    glm::quat rotation() const {
        if (stale_ & kRotation) keepRotation();
        return worldRot_;
    }
    void setRotation(const glm::quat& q);
    glm::vec3 euler() const;
    void setEuler(const glm::vec3& degrees);
    glm::vec3 lossyScale() const {
        if (stale_ & kScale) keepScale();
        return worldScale_;
    }
    glm::mat4 localMatrix() const {
        glm::mat4 m = glm::mat4_cast(rot_);
        m[0] *= scale_.x;
        m[1] *= scale_.y;
        m[2] *= scale_.z;
        m[3] = glm::vec4(pos_, 1.f);
        return m;
    }
    glm::mat4 worldMatrix() const {
        if (stale_ & kMatrix) keepMatrix();
        return world_;
    }
    // Which world matrix the node has: it moves on each time the matrix is worked out again, so
    // what was derived from one (a collider's bounds) can be kept while it stays (never 0).
    std::uint64_t matrixVersion() const {
        if (stale_ & kMatrix) keepMatrix();
        return matrixVersion_;
    }

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;

    // Hierarchy.
    Node* parent() const { return parent_; }
    const std::vector<Node*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    // Room for n children, so adding that many allocates nothing. Asked for a few more at a time
    // (a pool growing), the room grows by half at least, not by each few.
    void reserveChildren(std::size_t n) {
        if (n > children_.capacity()) children_.reserve(std::max(n, children_.capacity() * 3 / 2));
    }
    std::size_t childRoom() const { return children_.capacity(); }
    Node* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    int siblingIndex() const;
    // Re-parent; keepWorld keeps the world pose (the default, as when dragging in an editor).
    void setParent(Node* p, bool keepWorld = true);
    // Path of child names separated by '/', relative to this node.
    Node* find(std::string_view path) const;
    bool isDescendantOf(const Node* other) const;

private:
    friend class Scene;
    // World values kept from the last time they were asked for. A node whose own values are
    // stale has stale descendants too, so marking stops at the first node already marked.
    enum : unsigned char { kMatrix = 1, kRotation = 2, kScale = 4, kAll = 7 };
    void moved() {
        if (stale_ != kAll) markMoved();
    }
    void markMoved();
    void keepMatrix() const;
    void keepRotation() const;
    void keepScale() const;

    Object* owner_;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    glm::vec3 pos_{0.f};
    glm::quat rot_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 scale_{1.f};
    mutable unsigned char stale_ = kAll;
    mutable std::uint64_t matrixVersion_ = 0;
    mutable glm::quat worldRot_{1.f, 0.f, 0.f, 0.f};
    mutable glm::vec3 worldScale_{1.f};
    mutable glm::mat4 world_{1.f};
};

}  // namespace engine
