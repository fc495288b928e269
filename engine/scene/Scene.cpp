#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

Scene::Scene() {
    // Room for the objects a busy frame destroys, so destroying allocates nothing.
    pendingDestroy_.reserve(256);
    flushing_.reserve(256);
    // And for the trees a destroy marks and a delete walks, two deep (a delete from onDestroy).
    marking_.reserve(256);
    for (int depth = 0; depth < 2; ++depth) {
        deleting_.push_back(std::make_unique<std::vector<Object*>>());
        deleting_.back()->reserve(256);
        // The components a batch wakes, two deep (an awake call that builds); their room comes
        // with the pools' copies (keepRoomForPools).
        awaking_.push_back(std::make_unique<std::vector<Component*>>());
    }
}

Scene::~Scene() {
    clear();
}

void Scene::clear() {
    // All are doomed before any goes, so none hears another leave its trigger volume.
    for (Object* r : roots()) r->pendingDestroy_ = true;
    while (!roots_.empty()) {
        roots_.back()->pendingDestroy_ = true;
        deleteObject(*roots_.back());
    }
    pendingDestroy_.clear();
    starts_.clear();
    updates_.clear();
    lates_.clear();
    fixeds_.clear();
    pendingAwake_.clear();
    // What is left waits in pools; it goes with them.
    objects_.clear();
    parkedCount_ = 0;
    pools_.clear();
}

ObjectPool* Scene::pool(const void* key) const {
    for (const auto& p : pools_)
        if (p.first == key) return p.second.get();
    return nullptr;
}

ObjectPool& Scene::addPool(const void* key, std::unique_ptr<ObjectPool> p) {
    pools_.emplace_back(key, std::move(p));
    return *pools_.back().second;
}

void Scene::keepRoomForPools() {
    PoolRoom r;
    for (const auto& p : pools_) {
        const PoolRoom q = p.second->room();
        r.roots += q.roots;
        r.starts += q.starts;
        r.updates += q.updates;
        r.lates += q.lates;
        r.fixeds += q.fixeds;
        r.waking = std::max(r.waking, q.waking);
    }
    auto room = [](auto& list, std::size_t n) {
        if (list.capacity() < n) list.reserve(n);
    };
    room(roots_, roots_.size() - rootHoles_ + r.roots);
    room(starts_, starts_.size() + r.starts);
    room(updates_, updates_.size() + r.updates);
    room(lates_, lates_.size() + r.lates);
    room(fixeds_, fixeds_.size() + r.fixeds);
    // A batch's list trades places with the one it wakes from: each of them has the room.
    room(pendingAwake_, pendingAwake_.size() + r.waking);
    for (auto& list : awaking_) room(*list, r.waking);
}

void Scene::park(Object& o) {
    if (o.parked_) return;
    o.parked_ = true;
    ++parkedCount_;
}

void Scene::unpark(Object& o) {
    if (o.parked_) {
        o.parked_ = false;
        --parkedCount_;
    }
    o.pendingDestroy_ = false;
}

void Scene::attach(Object& o, Node* parent) {
    if (parent) {
        o.node_.parent_ = parent;
        parent->children_.push_back(&o.node_);
    } else {
        attachRoot(o);
    }
    o.node_.moved();
    ++activity_;
}

Object& Scene::create(std::string name, Node* parent) {
    objects_.push_back(std::make_unique<Object>(*this, std::move(name)));
    Object& o = *objects_.back();
    o.index_ = objects_.size() - 1;
    if (parent) {
        o.node_.parent_ = parent;
        parent->children_.push_back(&o.node_);
    } else {
        attachRoot(o);
    }
    return o;
}

void Scene::attachRoot(Object& o) {
    if (rootHoles_ && roots_.size() == roots_.capacity()) compactRoots();
    o.rootIndex_ = roots_.size();
    roots_.push_back(&o);
}

void Scene::detachRoot(Object& o) {
    const std::size_t i = o.rootIndex_;
    if (i >= roots_.size() || roots_[i] != &o) return;
    roots_[i] = nullptr;
    ++rootHoles_;
    // Holes at the end close at once (a teardown from the back leaves none behind).
    while (!roots_.empty() && !roots_.back()) {
        roots_.pop_back();
        --rootHoles_;
    }
}

void Scene::compactRoots() const {
    std::size_t n = 0;
    for (Object* r : roots_)
        if (r) {
            r->rootIndex_ = n;
            roots_[n++] = r;
        }
    roots_.resize(n);
    rootHoles_ = 0;
}

void Scene::insertSorted(std::vector<Component*>& list, Component* c) {
    // Sorted by (order, creation); creation grows, so most inserts append.
    auto less = [](const Component* a, const Component* b) {
        return a->order_ != b->order_ ? a->order_ < b->order_ : a->seq_ < b->seq_;
    };
    if (list.empty() || !less(c, list.back())) {
        list.push_back(c);
        return;
    }
    list.insert(std::upper_bound(list.begin(), list.end(), c, less), c);
}

void Scene::registerComponent(Component& c) {
    if (holdRegistration_) return;
    c.seq_ = ++seq_;
    if (isWidgetTag(c.drawTag_)) ++widgets_;
    if (c.flags_ & kPhaseStart) insertSorted(starts_, &c);
    if (c.flags_ & kPhaseUpdate) insertSorted(updates_, &c);
    if (c.flags_ & kPhaseLateUpdate) insertSorted(lates_, &c);
    if (c.flags_ & kPhaseFixedUpdate) insertSorted(fixeds_, &c);
    if (batch_ > 0) {
        pendingAwake_.push_back(&c);
    } else if (c.object_->activeInHierarchy()) {
        c.awoken_ = true;
        c.awake();
    }
}

void Scene::endBatch() {
    // Copies made or handed out by a pool in the batch may have set their flags directly.
    ++activity_;
    if (--batch_ > 0) return;
    // An awake call may build more (a nested batch): each depth has its own list, and every
    // list keeps its room.
    if (awakeDepth_ == awaking_.size())
        awaking_.push_back(std::make_unique<std::vector<Component*>>());
    std::vector<Component*>& list = *awaking_[awakeDepth_++];
    list.swap(pendingAwake_);
    for (Component* c : list) {
        if (!c || c->awoken_ || c->object_->pendingDestroy_) continue;
        if (!c->object_->activeInHierarchy()) continue;  // awoken when first activated
        c->awoken_ = true;
        c->awake();
    }
    list.clear();
    --awakeDepth_;
}

void Scene::awakeTree(Object& o) {
    if (!o.active_) return;
    for (auto& c : o.components_)
        if (!c->awoken_) {
            c->awoken_ = true;
            c->awake();
        }
    for (Node* ch : o.node_.children_) awakeTree(ch->object());
}

void Scene::activationChanged(Object& o) {
    if (o.active_ && o.activeInHierarchy() && batch_ == 0) awakeTree(o);
}

void Scene::runStart() {
    // Components created during this phase wait for the next frame.
    const std::size_t n = starts_.size();
    std::vector<Component*>& due = dueStarts_;
    due.clear();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = starts_[i];
        if (c && c->awoken_ && c->isActiveAndEnabled() && !c->started_) due.push_back(c);
    }
    for (Component* c : due) {
        if (c->started_ || c->object_->pendingDestroy_) continue;
        c->started_ = true;
        c->start();
    }
    starts_.erase(std::remove_if(starts_.begin(), starts_.end(),
                                 [](Component* c) { return !c || c->started_; }),
                  starts_.end());
}

namespace {
bool ready(Component* c) {
    return c && c->isActiveAndEnabled();
}
}  // namespace

void Scene::runUpdate() {
    const std::size_t n = updates_.size();
    for (std::size_t i = 0; i < n && i < updates_.size(); ++i) {
        Component* c = updates_[i];
        if (!ready(c)) continue;
        if (!c->started() && (c->flags_ & kPhaseStart)) continue;
        if (!c->awoken_) continue;
        c->update();
    }
}

void Scene::runLateUpdate() {
    const std::size_t n = lates_.size();
    for (std::size_t i = 0; i < n && i < lates_.size(); ++i) {
        Component* c = lates_[i];
        if (!ready(c) || !c->awoken_) continue;
        if (!c->started() && (c->flags_ & kPhaseStart)) continue;
        c->lateUpdate();
    }
}

void Scene::runFixedUpdate() {
    const std::size_t n = fixeds_.size();
    for (std::size_t i = 0; i < n && i < fixeds_.size(); ++i) {
        Component* c = fixeds_[i];
        if (!ready(c) || !c->awoken_) continue;
        if (!c->started() && (c->flags_ & kPhaseStart)) continue;
        c->fixedUpdate();
    }
}

void Scene::destroy(Object& o) {
    if (o.pendingDestroy_) return;
    marking_.clear();
    collect(o, marking_);
    for (Object* t : marking_) t->pendingDestroy_ = true;
    pendingDestroy_.push_back(Handle<Object>(&o));
}

void Scene::collect(Object& o, std::vector<Object*>& out) {
    out.push_back(&o);
    for (Node* c : o.node_.children_) collect(c->object(), out);
}

void Scene::compact(std::vector<Component*>& list) {
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

void Scene::deleteObject(Object& root) {
    // A listener or onDestroy may delete another object at once: each depth has its own list,
    // and every list keeps its room, so deleting allocates nothing once warm.
    if (deleteDepth_ == deleting_.size())
        deleting_.push_back(std::make_unique<std::vector<Object*>>());
    std::vector<Object*>& tree = *deleting_[deleteDepth_++];
    tree.clear();
    collect(root, tree);
    for (Object* o : tree)
        for (auto& l : destroyListeners_) l(*o);
    for (Object* o : tree)
        for (auto& c : o->components_) {
            Component* p = c.get();
            if (p->awoken_) p->onDestroy();
            if (p->seq_ && isWidgetTag(p->drawTag_)) --widgets_;  // it was counted
            auto drop = [p](std::vector<Component*>& v) {
                auto it = std::find(v.begin(), v.end(), p);
                if (it != v.end()) *it = nullptr;
            };
            if (p->flags_ & kPhaseStart) drop(starts_);
            if (p->flags_ & kPhaseUpdate) drop(updates_);
            if (p->flags_ & kPhaseLateUpdate) drop(lates_);
            if (p->flags_ & kPhaseFixedUpdate) drop(fixeds_);
            std::replace(pendingAwake_.begin(), pendingAwake_.end(), p,
                         static_cast<Component*>(nullptr));
        }
    // Copies made and deleted within one batch leave no trail of holes behind.
    while (!pendingAwake_.empty() && !pendingAwake_.back()) pendingAwake_.pop_back();
    if (Node* p = root.node_.parent_) {
        auto& ch = p->children_;
        ch.erase(std::find(ch.begin(), ch.end(), &root.node_));
        root.node_.parent_ = nullptr;
        root.node_.moved();
        ++activity_;
    } else {
        detachRoot(root);
    }
    // Pooled copies go back to their pools instead (a pooled copy below a deleted parent too);
    // their parent, if any, is being deleted with them.
    for (Object* o : tree)
        if (o->pool_ && o->poolObject_ == 0 && !o->parked_ && o->pool_->takeBack(*o)) {
            o->node_.parent_ = nullptr;
            o->node_.moved();
            ++activity_;
        }
    // Delete leaves first so a component's destructor never sees a dead parent.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        if ((*it)->parked_) {
            (*it)->pool_->release(**it);
            continue;
        }
        const std::size_t i = (*it)->index_;
        if (i != objects_.size() - 1) {
            std::swap(objects_[i], objects_.back());
            objects_[i]->index_ = i;
        }
        objects_.pop_back();
    }
    tree.clear();
    --deleteDepth_;
    dirty_ = true;
}

void Scene::destroyImmediate(Object& o, bool compactNow) {
    o.pendingDestroy_ = true;
    deleteObject(o);
    if (!compactNow) return;
    compact(starts_);
    compact(updates_);
    compact(lates_);
    compact(fixeds_);
}

void Scene::flushDestroyed() {
    // Destruction from onDestroy lands in the same flush.
    while (!pendingDestroy_.empty()) {
        flushing_.swap(pendingDestroy_);  // both keep their room from frame to frame
        for (auto& h : flushing_) {
            // A root may already be gone with an ancestor destroyed earlier in this flush.
            if (Object* o = h.get()) deleteObject(*o);
        }
        flushing_.clear();
    }
    if (dirty_) {
        compact(starts_);
        compact(updates_);
        compact(lates_);
        compact(fixeds_);
        dirty_ = false;
    }
}

Object* Scene::find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (Object* r : roots()) {
        if (r->name() != head) continue;
        if (slash == std::string_view::npos) return r;
        if (Node* n = r->node().find(path.substr(slash + 1))) return &n->object();
    }
    return nullptr;
}

void Scene::load(const std::string& name) {
    std::vector<Object*> doomed;
    for (Object* r : roots())
        if (!r->keep_) doomed.push_back(r);
    for (Object* r : doomed) r->pendingDestroy_ = true;  // as in clear()
    for (Object* r : doomed) {
        r->pendingDestroy_ = true;
        deleteObject(*r);
    }
    pendingDestroy_.clear();
    compact(starts_);
    compact(updates_);
    compact(lates_);
    compact(fixeds_);
    name_ = name;
    ++loadCount_;
    if (builder_) builder_(*this, name);
}

void Scene::runPendingLoad() {
    if (pendingLoad_.empty()) return;
    std::string n = std::move(pendingLoad_);
    pendingLoad_.clear();
    load(n);
}

}  // namespace engine
