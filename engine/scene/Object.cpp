#include "engine/scene/Object.h"

#include "engine/scene/Scene.h"

namespace engine {

Object::Object(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), node_(*this) {}

Object::~Object() = default;

bool Object::activeInHierarchy() const {
    const std::uint64_t now = scene_->activityCount();
    if (activeSeen_ != now) {
        const Node* p = node_.parent();
        activeKept_ = active_ && (!p || p->object().activeInHierarchy());
        activeSeen_ = now;
    }
    return activeKept_;
}

void Object::setActive(bool a) {
    if (active_ == a) return;
    active_ = a;
    scene_->activityChanged();
    scene_->activationChanged(*this);
}

Component& Object::addComponent(std::unique_ptr<Component> c, ComponentTraits traits) {
    Component& ref = *c;
    ref.object_ = this;
    ref.order_ = traits.order;
    ref.flags_ = traits.flags;
    ref.drawTag_ = traits.drawTag;
    if (traits.drawTag != DrawTag::None) drawTags_ |= 1u << static_cast<unsigned>(traits.drawTag);
    components_.push_back(std::move(c));
    scene_->registerComponent(ref);
    return ref;
}

Component* Object::getByTypeName(std::string_view type) const {
    for (auto& c : components_)
        if (c->typeName() == type) return c.get();
    return nullptr;
}

}  // namespace engine
