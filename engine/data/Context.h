#pragma once
// What field codecs see while loading and copying: error reporting with file, object path and
// field; reference resolution; the shared content (templates, data assets, materials).
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/data/Material.h"

namespace engine {

using Json = nlohmann::ordered_json;

class Component;
class Object;
class Scene;
class Prefab;
class DeferredPrefab;
class DeferredAssetRef;
struct TypeInfo;

using ComponentMatch = bool (*)(const Component*);

class LoadContext {
public:
    virtual ~LoadContext() = default;

    // "<file>: <object path>: <Type>.<field>: <problem>"
    virtual void error(std::string_view problem) = 0;
    void typeError(std::string_view expected, const Json& got);

    // The field path below the component ("myMoneys[2].cashMaterial").
    void pushField(std::string_view name);
    void pushIndex(std::size_t i);
    void popField() { fields_.pop_back(); }
    std::string fieldPath() const;

    // A reference by path: a template-local object (and component), or a path outside the
    // template kept for spawn time. False (with an error reported) when it cannot resolve.
    struct Target {
        int object = -1;
        int component = -1;
        bool external = false;
    };
    virtual bool resolve(const std::string& path, bool wantComponent, ComponentMatch match,
                         std::string_view typeName, Target& out) = 0;
    // Whether a template-local object carries a component of this type (for hook targets).
    virtual bool hasComponent(int object, std::string_view type) const = 0;

    virtual Prefab prefab(const std::string& path) = 0;
    // A template named now and parsed when first used; only its path is checked here.
    virtual DeferredPrefab deferredPrefab(const std::string& path);
    virtual std::shared_ptr<void> asset(const std::string& path, const TypeInfo& type) = 0;
    // A data asset named now and built when first used; only its path is checked here.
    virtual DeferredAssetRef deferredAsset(const std::string& path, const TypeInfo& type);
    virtual MaterialRef material(const std::string& name) = 0;
    // A sound file by content path ("sounds/pickup.ogg"), decoded once and shared.
    virtual SoundRef sound(const std::string& path) {
        error("no sounds here: " + path);
        return nullptr;
    }
    // A loadable content file (a model); null, with the error reported, when it does not load.
    virtual std::shared_ptr<const void> file(const std::string& path) {
        error("no content files can be read here: " + path);
        return nullptr;
    }

private:
    std::vector<std::string> fields_;
};

// Copies are made in two modes: spawning live objects from a template (local references point
// into the copy), and flattening a placed template into the parsed form of another file (local
// references are shifted to the placed objects).
class CopyContext {
public:
    bool flatten = false;
    int objectOffset = 0;  // flatten: index of the placed root in the outer file
    // Set when a scene's placed templates are done: paths outside each template are looked up
    // in the scene file (a field is then copied onto itself).
    LoadContext* resolveIn = nullptr;

    // Spawn: the copies, by template object index and (object, component) index.
    std::vector<Object*> objects;
    std::vector<int> componentBase;  // first entry of each object in components
    std::vector<Component*> components;
    Scene* scene = nullptr;

    Object* object(int i) const { return objects[static_cast<std::size_t>(i)]; }
    Component* component(int o, int c) const {
        return components[static_cast<std::size_t>(componentBase[static_cast<std::size_t>(o)] + c)];
    }
    // A path outside the template, found in the scene; logs an error and returns null if absent.
    Object* findObject(const std::string& path) const;
    Component* findComponent(const std::string& path, ComponentMatch match) const;
};

}  // namespace engine
