// The live scene as JSON, for debugging and for tests.
#include "engine/data/Content.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
Json dumpComponent(const Component& c) {
    Json j = Json::object();
    j["type"] = std::string(c.typeName());
    j["enabled"] = c.enabled();
    if (const TypeInfo* t = Types::find(c.typeName()); t && t->isComponent) {
        void* self = t->self(const_cast<Component*>(&c));
        for (const auto& f : t->fields) j[f.name] = f.codec->dump(f.address(self));
    }
    return j;
}

Json dumpObject(const Object& o) {
    Json j = Json::object();
    j["name"] = o.name();
    j["active"] = o.activeSelf();
    j["layer"] = o.layer();
    const glm::vec3 p = o.node().position();
    j["position"] = codec::dumpFloats(&p.x, 3);
    Json comps = Json::array();
    for (const auto& c : o.components()) comps.push_back(dumpComponent(*c));
    j["components"] = std::move(comps);
    Json children = Json::array();
    for (const Node* n : o.node().children()) children.push_back(dumpObject(n->object()));
    j["children"] = std::move(children);
    return j;
}
}  // namespace

Json dumpScene(const Scene& scene) {
    Json roots = Json::array();
    for (const Object* r : scene.roots()) roots.push_back(dumpObject(*r));
    return Json{{"objects", std::move(roots)}};
}

}  // namespace engine
