#include "engine/data/TemplatePool.h"

#include <new>

#include "engine/data/Codecs.h"
#include "engine/data/Template.h"
#include "engine/scene/Scene.h"

namespace engine {

TemplatePool& TemplatePool::of(Scene& scene, const std::shared_ptr<const Template>& t) {
    const void* key = t.get();
    if (ObjectPool* p = scene.pool(key)) return static_cast<TemplatePool&>(*p);
    return static_cast<TemplatePool&>(scene.addPool(key, std::make_unique<TemplatePool>(t)));
}

TemplatePool::TemplatePool(std::shared_ptr<const Template> t) : t_(std::move(t)) {
    if (!t_ || t_->failed || t_->objects.empty()) return;
    const auto& objs = t_->objects;
    poolable_ = objs.front().parent < 0;
    childIndex_.assign(objs.size(), 0);
    children_.assign(objs.size(), 0);
    int base = 0;
    perCopy_.roots = 1;
    for (std::size_t k = 0; k < objs.size(); ++k) {
        componentBase_.push_back(base);
        base += static_cast<int>(objs[k].components.size());
        for (const ProtoComponent& pc : objs[k].components) {
            if (!pc.type->destroyAt || !pc.type->constructAt) poolable_ = false;
            const unsigned f = pc.type->traits.flags;
            perCopy_.starts += (f & kPhaseStart) ? 1 : 0;
            perCopy_.updates += (f & kPhaseUpdate) ? 1 : 0;
            perCopy_.lates += (f & kPhaseLateUpdate) ? 1 : 0;
            perCopy_.fixeds += (f & kPhaseFixedUpdate) ? 1 : 0;
        }
        if (k == 0) continue;
        const int p = objs[k].parent;
        // A second root (copies could not be told apart), or parents after children.
        if (p < 0 || p >= static_cast<int>(k)) {
            poolable_ = false;
            continue;
        }
        childIndex_[k] = static_cast<int>(children_[static_cast<std::size_t>(p)]++);
    }
    perCopy_.waking = static_cast<std::size_t>(base);
    ctx_.componentBase = componentBase_;
    // Handing a copy out lists its objects and components here: room for them from the start.
    ctx_.objects.reserve(objs.size());
    ctx_.components.reserve(static_cast<std::size_t>(base));
}

PoolRoom TemplatePool::room() const {
    PoolRoom r;
    if (!poolable_ || copiesKept_ == 0) return r;
    const std::size_t waiting = free_.size();
    r.roots = copiesKept_ * perCopy_.roots;
    r.starts = waiting * perCopy_.starts;
    r.updates = waiting * perCopy_.updates;
    r.lates = waiting * perCopy_.lates;
    r.fixeds = waiting * perCopy_.fixeds;
    r.waking = perCopy_.waking;
    return r;
}

TemplatePool::~TemplatePool() {
    // The scene has deleted its objects by now; what is left is the memory of parked components.
    for (Copy& c : copies_)
        for (void* m : c.components) ::operator delete(m);
}

Object& TemplatePool::make(Scene& scene, Node* parent, const glm::vec3* position,
                           const glm::quat* rotation) {
    Object* root = t_->instantiate(scene, parent, position, rotation);
    if (!root) return scene.create(t_->path, parent);
    if (!poolable_) return *root;
    std::size_t n = copies_.size();
    // The lowest place of a copy that went; looked for only when there is one, as a pool grows
    // by hundreds of copies.
    if (holes_ > 0)
        for (std::size_t i = 0; i < copies_.size(); ++i)
            if (copies_[i].objects.empty()) {
                n = i;
                --holes_;
                break;
            }
    if (n == copies_.size()) {
        copies_.emplace_back();
        // Every copy may come back at once: the list of those waiting never grows as they do.
        if (free_.capacity() < copies_.size()) free_.reserve(copies_.capacity());
    }
    Copy& c = copies_[n];
    const std::size_t count = t_->objects.size();
    c.objects.assign(count, nullptr);
    c.objects[0] = root;
    for (std::size_t k = 1; k < count; ++k) {
        Object* p = c.objects[static_cast<std::size_t>(t_->objects[k].parent)];
        Node* ch = p ? p->node().child(static_cast<std::size_t>(childIndex_[k])) : nullptr;
        c.objects[k] = ch ? &ch->object() : nullptr;
    }
    c.live.clear();
    for (std::size_t k = 0; k < count; ++k) {
        Object* o = c.objects[k];
        if (!o) {  // an awake call rearranged it: an ordinary copy
            drop(c);
            return *root;
        }
        c.live.emplace_back(o);
        o->pool_ = this;
        o->poolCopy_ = n;
        o->poolObject_ = k;
    }
    c.components.assign(
        static_cast<std::size_t>(componentBase_.back()) + t_->objects.back().components.size(),
        nullptr);
    c.kept = true;
    ++copiesKept_;
    return *root;
}

void TemplatePool::drop(Copy& c) {
    if (c.kept) --copiesKept_;
    c.kept = false;
    if (!c.objects.empty()) ++holes_;
    // A copy that is out may have lost objects of its own: those still there are reached
    // through their handles.
    const bool out = c.live.size() == c.objects.size();
    for (std::size_t k = 0; k < c.objects.size(); ++k) {
        Object* o = out ? c.live[k].get() : c.objects[k];
        if (o && o->pool_ == this) o->pool_ = nullptr;
    }
    c.objects.clear();
    c.live.clear();
    c.components.clear();
}

bool TemplatePool::intact(const Object& root, const Copy& c) const {
    // Copies made ahead of need have never been out and have no identity yet.
    const bool out = !c.live.empty();
    for (std::size_t k = 0; k < c.objects.size(); ++k) {
        if (out && c.live[k].get() != c.objects[k]) return false;  // deleted on its own
        const Object* o = c.objects[k];
        const ProtoObject& p = t_->objects[k];
        if (k == 0 ? o != &root
                   : o->node().parent() != &c.objects[static_cast<std::size_t>(p.parent)]->node())
            return false;
        if (o->node().childCount() != children_[k]) return false;
        if (o->components().size() < p.components.size()) return false;
    }
    return true;
}

bool TemplatePool::takeBack(Object& root) {
    const std::size_t n = root.poolCopy_;
    if (n >= copies_.size() || copies_[n].objects.empty() || copies_[n].objects[0] != &root)
        return false;
    Copy& c = copies_[n];
    if (!intact(root, c)) {
        drop(c);
        return false;
    }
    Scene& scene = root.scene();
    for (Object* o : c.objects) scene.park(*o);
    c.live.clear();
    free_.push_back(n);
    return true;
}

void TemplatePool::release(Object& o) {
    Copy& c = copies_[o.poolCopy_];
    const ProtoObject& p = t_->objects[o.poolObject_];
    const auto base = static_cast<std::size_t>(componentBase_[o.poolObject_]);
    // In the order a deleted object's components end: first to last, then the object itself.
    auto& comps = o.components_;
    for (std::size_t j = 0; j < comps.size(); ++j) {
        if (j < p.components.size())
            c.components[base + j] = p.components[j].type->destroyAt(comps[j].release());
        else
            comps[j].reset();  // added while it was out
    }
    comps.resize(p.components.size());
    // Nothing reaches a parked copy: its authored name is given back now, not when it is taken.
    if (o.name_ != p.name) o.name_ = p.name;
    o.dropId();
}

Object& TemplatePool::take(Scene& scene, Node* parent, const glm::vec3* position,
                           const glm::quat* rotation) {
    if (!poolable_ || free_.empty()) return make(scene, parent, position, rotation);
    const std::size_t n = free_.back();
    free_.pop_back();
    Copy& c = copies_[n];
    ctx_.flatten = false;
    ctx_.scene = &scene;
    ctx_.objects.clear();
    ctx_.components.clear();
    scene.beginBatch();
    // As Template::instantiate does it: each object, then its components in order, so that they
    // get their identities and run in the same order as a fresh copy's; the authored values once
    // all are in place.
    for (std::size_t k = 0; k < c.objects.size(); ++k) {
        Object& o = *c.objects[k];
        const ProtoObject& p = t_->objects[k];
        o.takeId();
        scene.unpark(o);
        o.node().setLocalPosition(p.position);
        o.node().setLocalRotation(p.rotation);
        o.node().setLocalScale(p.scale);
        o.layer_ = p.layer;
        o.active_ = p.active;
        o.keep_ = false;
        if (k == 0) scene.attach(o, parent);
        ctx_.objects.push_back(&o);
        c.live.emplace_back(&o);
        const auto base = static_cast<std::size_t>(componentBase_[k]);
        for (std::size_t j = 0; j < p.components.size(); ++j) {
            const ProtoComponent& pc = p.components[j];
            Component* comp = pc.type->constructAt(c.components[base + j]);
            c.components[base + j] = nullptr;
            o.components_[j].reset(comp);
            comp->object_ = &o;
            comp->order_ = pc.type->traits.order;
            comp->flags_ = pc.type->traits.flags;
            comp->drawTag_ = pc.type->traits.drawTag;
            comp->setEnabled(pc.enabled);
            ctx_.components.push_back(comp);
            scene.registerComponent(*comp);
        }
    }
    std::size_t i = 0;
    for (const ProtoObject& p : t_->objects)
        for (const ProtoComponent& pc : p.components) {
            Component* to = ctx_.components[i++];
            codec::copyFields(*pc.type, pc.type->self(pc.proto.get()), pc.type->self(to), ctx_);
        }
    Object& root = *ctx_.objects.front();
    if (position) root.node().setPosition(*position);
    if (rotation) root.node().setRotation(*rotation);
    scene.endBatch();
    return root;
}

void TemplatePool::reserve(Scene& scene, std::size_t spare) {
    if (!poolable_) return;
    const std::size_t waited = free_.size();
    // Made without identities, phases or awake calls: the scene goes on exactly as if they did
    // not exist until they are handed out (which gives them all of that, as to a fresh copy).
    while (free_.size() < spare) {
        Registry::setSuspended(true);
        scene.holdRegistration(true);
        Object& o = make(scene, nullptr, nullptr, nullptr);
        scene.holdRegistration(false);
        Registry::setSuspended(false);
        const bool kept = o.pool_ != nullptr;
        if (kept) copies_[o.poolCopy_].live.clear();  // no identities to check
        scene.destroyImmediate(o, false);
        if (!kept) break;
    }
    // Handing the waiting copies out takes identities: room for them now.
    std::size_t ids = 0;
    for (const ProtoObject& p : t_->objects) ids += 1 + p.components.size();
    Registry::reserve(free_.size() * ids);
    // And a place in the scene's lists.
    if (free_.size() > waited) scene.keepRoomForPools();
}

}  // namespace engine
