#pragma once
// The scene tree: owns every object, runs the lifecycle phases in execution order, defers
// destruction to the end of the frame and reloads itself by name.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Object.h"

namespace engine {

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Object& create(std::string name, Node* parent = nullptr);
    // Deferred to the end of the frame; takes children and components with it.
    void destroy(Object& o);
    void destroy(Handle<Object> h) {
        if (auto* o = h.get()) destroy(*o);
    }
    // Every object, kept ones too (the world's teardown).
    void clear();
    // Now, outside the frame loop (tests, reloads). Without compactNow the phase lists keep a
    // hole for each component until the end of the frame (many deletions in a row).
    void destroyImmediate(Object& o, bool compactNow = true);

    // "root/child/grandchild"; the first root of that name.
    Object* find(std::string_view path) const;
    const std::vector<Object*>& roots() const {
        if (rootHoles_) compactRoots();
        return roots_;
    }
    std::size_t objectCount() const { return objects_.size() - parkedCount_; }

    // Pools of reusable copies, one per key (a template), owned by the scene: the copies they
    // keep are the scene's objects, parked outside its tree, and last as long as the scene.
    ObjectPool* pool(const void* key) const;
    ObjectPool& addPool(const void* key, std::unique_ptr<ObjectPool> p);
    // Pools: an object leaves the tree to wait in a pool, or comes back from one; a copy's
    // root comes back under parent (or as a root).
    void park(Object& o);
    void unpark(Object& o);
    void attach(Object& root, Node* parent);
    // While held, new components join no phase and never wake (a pool making copies that it
    // parks at once).
    void holdRegistration(bool hold) { holdRegistration_ = hold; }
    // Room in the scene's lists for every copy the pools hold, so that handing one out (or
    // making one a root) in play grows none of them. A pool asks for it as it makes copies.
    void keepRoomForPools();

    // Screen widgets among the components, awake or not yet (the screen keeps room for them).
    std::size_t widgetCount() const { return widgets_; }

    // Objects built between begin and end get their awake calls only at the end, once the whole
    // tree and its authored values are in place.
    void beginBatch() { ++batch_; }
    void endBatch();

    // Frame phases (the world calls them in its fixed order).
    void runStart();
    void runUpdate();
    void runLateUpdate();
    void runFixedUpdate();
    void flushDestroyed();

    // Reloading: the builder fills a fresh scene for a name; load happens at the end of the frame.
    using Builder = std::function<void(Scene&, const std::string&)>;
    void setBuilder(Builder b) { builder_ = std::move(b); }
    void load(const std::string& name);  // now
    void requestLoad(const std::string& name) { pendingLoad_ = name; }
    bool loadPending() const { return !pendingLoad_.empty(); }
    void runPendingLoad();
    const std::string& name() const { return name_; }
    int loadCount() const { return loadCount_; }

    // Called for each object just before it is deleted (physics reports leaving from here).
    using DestroyListener = std::function<void(Object&)>;
    void addDestroyListener(DestroyListener l) { destroyListeners_.push_back(std::move(l)); }

    // Counts every switch of an object on or off and every change of parent (objects keep
    // whether they are active in the hierarchy until it moves on).
    std::uint64_t activityCount() const { return activity_; }
    void activityChanged() { ++activity_; }

    // Internal: hierarchy and lifecycle bookkeeping.
    void attachRoot(Object& o);
    void detachRoot(Object& o);
    void registerComponent(Component& c);
    void activationChanged(Object& o);

private:
    void awakeTree(Object& o);
    void deleteObject(Object& o);
    void collect(Object& o, std::vector<Object*>& out);
    void insertSorted(std::vector<Component*>& list, Component* c);
    static void compact(std::vector<Component*>& list);
    void compactRoots() const;

    std::vector<std::unique_ptr<Object>> objects_;
    std::size_t parkedCount_ = 0;
    std::vector<std::pair<const void*, std::unique_ptr<ObjectPool>>> pools_;
    // A root leaves a hole (constant time, order kept); roots() closes the holes before it
    // answers, and a new root closes them when the list is full rather than growing it.
    mutable std::vector<Object*> roots_;
    mutable std::size_t rootHoles_ = 0;
    std::vector<Component*> starts_, updates_, lates_, fixeds_;
    std::vector<Component*> pendingAwake_;
    std::vector<Handle<Object>> pendingDestroy_;
    // Scratch lists kept between frames, so the phases allocate nothing once warm.
    std::vector<Handle<Object>> flushing_;
    std::vector<Component*> dueStarts_;
    std::vector<Object*> marking_;
    std::vector<std::unique_ptr<std::vector<Object*>>> deleting_;  // one per nested deletion
    std::size_t deleteDepth_ = 0;
    std::vector<std::unique_ptr<std::vector<Component*>>> awaking_;  // one per nested batch end
    std::size_t awakeDepth_ = 0;
    std::vector<DestroyListener> destroyListeners_;
    Builder builder_;
    std::string name_;
    std::string pendingLoad_;
    std::uint64_t seq_ = 0;
    std::uint64_t activity_ = 1;
    std::size_t widgets_ = 0;
    int batch_ = 0;
    int loadCount_ = 0;
    bool dirty_ = false;
    bool holdRegistration_ = false;
};

}  // namespace engine
