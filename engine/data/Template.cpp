#include "engine/data/Template.h"

#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "engine/data/TemplatePool.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneContext.h"

namespace engine {

void Template::finish() {
    componentBase_.clear();
    componentCount_ = 0;
    childCount_.assign(objects.size(), 0);
    for (const auto& o : objects) {
        componentBase_.push_back(static_cast<int>(componentCount_));
        componentCount_ += o.components.size();
        if (o.parent >= 0 && o.parent < static_cast<int>(objects.size()))
            ++childCount_[static_cast<std::size_t>(o.parent)];
    }
}

std::string Template::objectPath(int index) const {
    if (index < 0 || index >= static_cast<int>(objects.size())) return {};
    std::string p = objects[static_cast<std::size_t>(index)].name;
    for (int a = objects[static_cast<std::size_t>(index)].parent; a >= 0;
         a = objects[static_cast<std::size_t>(a)].parent)
        p = objects[static_cast<std::size_t>(a)].name + "/" + p;
    return p;
}

int Template::findObject(std::string_view path, int under) const {
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view head = path.substr(0, slash);
        int found = -1;
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (objects[i].parent == under && objects[i].name == head) {
                found = static_cast<int>(i);
                break;
            }
        if (found < 0) return -1;
        under = found;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return under;
}

Object* Template::instantiate(Scene& scene, Node* parent, const glm::vec3* position,
                              const glm::quat* rotation) const {
    static CopyContext ctx;  // reused: a copy runs no game code until the batch ends
    ctx.flatten = false;
    ctx.scene = &scene;
    ctx.objects.clear();
    ctx.components.clear();
    ctx.componentBase = componentBase_;
    scene.beginBatch();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const ProtoObject& p = objects[i];
        Node* under =
            p.parent >= 0 ? &ctx.objects[static_cast<std::size_t>(p.parent)]->node() : parent;
        Object& o = scene.create(p.name, under);
        // Its children in one step, and a place to spare: a node given a child in play (a hand
        // taking the gun, the hero riding an escalator) does not grow its list then.
        if (i < childCount_.size()) o.node().reserveChildren(childCount_[i] + 1);
        o.node().setLocalPosition(p.position);
        o.node().setLocalRotation(p.rotation);
        o.node().setLocalScale(p.scale);
        o.setLayer(p.layer);
        if (!p.active) o.setActive(false);
        ctx.objects.push_back(&o);
        // One slot to spare: a copy that takes a component in play (a cut banknote's body)
        // does not grow its list then.
        o.reserveComponents(p.components.size() + 1);
        for (const ProtoComponent& pc : p.components) {
            auto c = pc.type->create();
            c->setEnabled(pc.enabled);
            ctx.components.push_back(&o.addComponent(std::move(c), pc.type->traits));
        }
    }
    std::size_t k = 0;
    for (const ProtoObject& p : objects)
        for (const ProtoComponent& pc : p.components) {
            Component* to = ctx.components[k++];
            codec::copyFields(*pc.type, pc.type->self(pc.proto.get()), pc.type->self(to), ctx);
        }
    Object* first = ctx.objects.empty() ? nullptr : ctx.objects.front();
    if (first && position) first->node().setPosition(*position);
    if (first && rotation) first->node().setRotation(*rotation);
    scene.endBatch();
    return first;
}

// ---- Prefab --------------------------------------------------------------------------------

const std::string& Prefab::name() const {
    static const std::string none;
    return t_ ? t_->path : none;
}

namespace {
// Builds the file a deferred reference names from the content it was named in; empty, with the
// errors, when that content is gone or the file does not build.
template <class T, class Build>
T buildDeferred(const std::weak_ptr<Content>& from, const std::string& path,
                std::vector<std::string>* errors, Build build) {
    const std::shared_ptr<Content> content = from.lock();
    if (!content) {
        if (errors) errors->push_back(path + ": the content it was named in is gone");
        return {};
    }
    std::vector<std::string> found;
    T built = build(*content, found);
    if (!built || !found.empty()) {
        content->countDeferredFailure();
        if (errors) errors->insert(errors->end(), found.begin(), found.end());
        return {};
    }
    return built;
}
}  // namespace

DeferredPrefab::DeferredPrefab(std::weak_ptr<Content> content, std::string path)
    : s_(std::make_shared<const Source>(Source{std::move(content), std::move(path), {}})) {}

DeferredPrefab::DeferredPrefab(Prefab loaded) {
    if (loaded) s_ = std::make_shared<const Source>(Source{{}, loaded.name(), std::move(loaded)});
}

const std::string& DeferredPrefab::name() const {
    static const std::string none;
    return s_ ? s_->path : none;
}

Prefab DeferredPrefab::load(std::vector<std::string>* errors) const {
    if (!s_) return {};
    if (s_->loaded) return s_->loaded;
    return buildDeferred<Prefab>(s_->content, s_->path, errors,
                                 [this](Content& content, std::vector<std::string>& found) {
                                     return content.prefab(s_->path, &found);
                                 });
}

DeferredAssetRef::DeferredAssetRef(std::weak_ptr<Content> content, std::string path)
    : s_(std::make_shared<const Source>(Source{std::move(content), std::move(path), {}})) {}

DeferredAssetRef DeferredAssetRef::loaded(std::shared_ptr<void> asset) {
    DeferredAssetRef r;
    if (asset) {
        std::string path = Content::assetPath(asset.get());
        r.s_ = std::make_shared<const Source>(Source{{}, std::move(path), std::move(asset)});
    }
    return r;
}

const std::string& DeferredAssetRef::name() const {
    static const std::string none;
    return s_ ? s_->path : none;
}

std::shared_ptr<void> DeferredAssetRef::loadAs(const TypeInfo& type,
                                               std::vector<std::string>* errors) const {
    if (!s_) return nullptr;
    if (s_->built) return s_->built;
    s_->built = buildDeferred<std::shared_ptr<void>>(
        s_->content, s_->path, errors, [&](Content& content, std::vector<std::string>& found) {
            return content.assetOf(s_->path, &type, &found);
        });
    return s_->built;
}

namespace {
Object& spawnTemplate(const Template* t, Node* parent, const glm::vec3* position,
                      const glm::quat* rotation) {
    Scene& scene = engine::scene();
    Object* o = nullptr;
    if (t && !t->failed) o = t->instantiate(scene, parent, position, rotation);
    if (!o) {
        logError("cannot spawn template {}", t ? t->path : std::string("(none)"));
        o = &scene.create(t ? t->path : std::string("missing template"), parent);
    }
    return *o;
}
}  // namespace

Object& Prefab::spawn(Node* parent) const {
    return spawnTemplate(t_.get(), parent, nullptr, nullptr);
}

Object& Prefab::take(Node* parent) const {
    if (!t_ || t_->failed) return spawn(parent);
    Scene& scene = engine::scene();
    return TemplatePool::of(scene, t_).take(scene, parent);
}

Object& Prefab::take(const glm::vec3& position, const glm::quat& rotation, Node* parent) const {
    if (!t_ || t_->failed) return spawn(position, rotation, parent);
    Scene& scene = engine::scene();
    return TemplatePool::of(scene, t_).take(scene, parent, &position, &rotation);
}

void Prefab::reserve(std::size_t spare) const {
    if (!t_ || t_->failed) return;
    Scene& scene = engine::scene();
    TemplatePool::of(scene, t_).reserve(scene, spare);
}

std::size_t Prefab::spare() const {
    if (!t_ || t_->failed) return 0;
    Scene& scene = engine::scene();
    return TemplatePool::of(scene, t_).spare();
}

std::size_t Prefab::pooled() const {
    if (!t_ || t_->failed) return 0;
    Scene& scene = engine::scene();
    return TemplatePool::of(scene, t_).size();
}

Object& Prefab::spawn(const glm::vec3& position, const glm::quat& rotation, Node* parent) const {
    return spawnTemplate(t_.get(), parent, &position, &rotation);
}

}  // namespace engine
