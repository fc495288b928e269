#include "engine/scene/Node.h"

#include <algorithm>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"

namespace engine {

glm::vec3 Node::localEuler() const {
    return quatToEuler(rot_);
}
void Node::setLocalEuler(const glm::vec3& d) {
    setLocalRotation(eulerToQuat(d));
}

void Node::markMoved() {
    stale_ = kAll;
    for (Node* c : children_)
        if (c->stale_ != kAll) c->markMoved();
}

// Each is worked out exactly as the walk up the parent chain would, so a kept value is the same
// to the last bit as a fresh one.
void Node::keepMatrix() const {
    world_ = parent_ ? parent_->worldMatrix() * localMatrix() : localMatrix();
    stale_ &= static_cast<unsigned char>(~kMatrix);
    ++matrixVersion_;
}

void Node::keepRotation() const {
    worldRot_ = parent_ ? parent_->rotation() * rot_ : rot_;
    stale_ &= static_cast<unsigned char>(~kRotation);
}

void Node::keepScale() const {
    worldScale_ = parent_ ? parent_->lossyScale() * scale_ : scale_;
    stale_ &= static_cast<unsigned char>(~kScale);
}

glm::vec3 Node::position() const {
    return parent_ ? glm::vec3(parent_->worldMatrix() * glm::vec4(pos_, 1.f)) : pos_;
}

void Node::setPosition(const glm::vec3& p) {
    pos_ = parent_ ? glm::vec3(glm::inverse(parent_->worldMatrix()) * glm::vec4(p, 1.f)) : p;
    moved();
}

void Node::setRotation(const glm::quat& q) {
    rot_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : q;
    moved();
}

glm::vec3 Node::euler() const {
    return quatToEuler(rotation());
}
void Node::setEuler(const glm::vec3& d) {
    setRotation(eulerToQuat(d));
}

glm::vec3 Node::transformPoint(const glm::vec3& l) const {
    return glm::vec3(worldMatrix() * glm::vec4(l, 1.f));
}
glm::vec3 Node::inverseTransformPoint(const glm::vec3& w) const {
    return glm::vec3(glm::inverse(worldMatrix()) * glm::vec4(w, 1.f));
}

int Node::siblingIndex() const {
    if (!parent_) return 0;
    auto& c = parent_->children_;
    return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
}

bool Node::isDescendantOf(const Node* other) const {
    for (const Node* n = this; n; n = n->parent_)
        if (n == other) return true;
    return false;
}

void Node::setParent(Node* p, bool keepWorld) {
    if (p == parent_ || (p && p->isDescendantOf(this))) return;
    const glm::vec3 wp = position();
    const glm::quat wr = rotation();
    const glm::vec3 ws = lossyScale();
    if (parent_) {
        auto& c = parent_->children_;
        c.erase(std::find(c.begin(), c.end(), this));
    } else {
        owner_->scene().detachRoot(*owner_);
    }
    parent_ = p;
    if (p) {
        p->children_.push_back(this);
    } else {
        owner_->scene().attachRoot(*owner_);
    }
    owner_->scene().activityChanged();
    moved();
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
        const glm::vec3 ps = p ? p->lossyScale() : glm::vec3(1.f);
        scale_ = glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z);
        moved();
    }
}

Node* Node::find(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Node* next = nullptr;
        for (Node* c : cur->children_)
            if (c->object().name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Node*>(cur);
}

}  // namespace engine
