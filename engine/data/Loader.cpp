#include "engine/data/Loader.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Math.h"

namespace engine::loader {

void addError(std::vector<std::string>& errors, std::string message) {
    if (std::find(errors.begin(), errors.end(), message) == errors.end())
        errors.push_back(std::move(message));
}

namespace {

// Reports errors as "<file>: <object path>: <owner>.<field>: <problem>" into the file's entry
// and reaches the rest of the content for templates, assets and materials.
class FileContext : public LoadContext {
public:
    FileContext(Content& content, Content::FileEntry& entry, std::string file)
        : content_(content), entry_(entry), file_(std::move(file)) {}

    void error(std::string_view problem) override {
        std::string m = file_ + ": ";
        if (!where_.empty()) m += where_ + ": ";
        std::string field = fieldPath();
        if (!owner_.empty() && !field.empty())
            m += owner_ + "." + field + ": ";
        else if (!owner_.empty() || !field.empty())
            m += owner_ + field + ": ";
        m += problem;
        addError(entry_.errors, std::move(m));
    }

    bool resolve(const std::string& path, bool wantComponent, ComponentMatch match,
                 std::string_view typeName, Target& out) override {
        out = {};
        const Template* t = entry_.tpl.get();
        if (!t) {
            error("a data asset cannot refer to scene objects");
            return false;
        }
        std::string_view full(path), p = full.substr(0, full.find('#')), type;
        if (p.size() < full.size()) type = full.substr(p.size() + 1);
        if (p.empty()) {
            error("empty reference path");
            return false;
        }
        if (!wantComponent && !type.empty()) {
            error(fmt::format("a reference to {} takes no #component", typeName));
            return false;
        }
        // Only a path that starts at the template's own root points into the copy.
        const std::string_view head = p.substr(0, p.find('/'));
        if (!t->isScene && (t->objects.empty() || t->objects.front().name != head)) {
            out.external = true;
            return true;
        }
        const int o = t->findObject(p);
        if (o < 0) {
            error(fmt::format("no object \"{}\"", p));
            return false;
        }
        out.object = o;
        if (!wantComponent) return true;
        const auto& comps = t->objects[static_cast<std::size_t>(o)].components;
        for (std::size_t k = 0; k < comps.size(); ++k)
            if ((type.empty() || comps[k].type->name == type) && match(comps[k].proto.get())) {
                out.component = static_cast<int>(k);
                return true;
            }
        error(fmt::format("\"{}\" has no {}", p, type.empty() ? typeName : type));
        return false;
    }

    bool hasComponent(int object, std::string_view type) const override {
        const Template* t = entry_.tpl.get();
        if (!t || object < 0 || object >= static_cast<int>(t->objects.size())) return false;
        for (const auto& c : t->objects[static_cast<std::size_t>(object)].components)
            if (c.type->name == type) return true;
        return false;
    }

    // A template or data asset reference that stays inside the content and names a file there.
    bool fileNamed(const std::string& path, Content::Kind kind) {
        if (const std::string why = Content::refusedReference(path, kind); !why.empty()) {
            error(why);
            return false;
        }
        if (const std::string why = content_.pathProblem(path); !why.empty()) {
            error(why);
            return false;
        }
        if (!content_.fileExists(path)) {
            error(fmt::format("missing file {}", path));
            return false;
        }
        return true;
    }

    Prefab prefab(const std::string& path) override {
        if (!fileNamed(path, Content::Kind::Template)) return {};
        Content::FileEntry& e = content_.loadTemplateFile(path, false);
        absorb(e);
        if (!e.tpl) return {};
        if (e.tpl->isScene) {
            error(fmt::format("{} is a scene, not a template", path));
            return {};
        }
        return Prefab(e.tpl);
    }

    DeferredPrefab deferredPrefab(const std::string& path) override {
        if (!fileNamed(path, Content::Kind::Template)) return {};
        return DeferredPrefab(content_.weak(), path);
    }

    std::shared_ptr<void> asset(const std::string& path, const TypeInfo& type) override {
        if (!fileNamed(path, Content::Kind::Asset)) return nullptr;
        Content::FileEntry& e = content_.loadAssetFile(path);
        absorb(e);
        if (!e.asset || !e.type) return nullptr;
        if (e.type != &type) {
            error(fmt::format("{} is a {}, not a {}", path, e.type->name, type.name));
            return nullptr;
        }
        return e.asset;
    }

    DeferredAssetRef deferredAsset(const std::string& path, const TypeInfo& type) override {
        if (content_.validating()) return DeferredAssetRef::loaded(asset(path, type));
        if (!fileNamed(path, Content::Kind::Asset)) return {};
        return DeferredAssetRef(content_.weak(), path);
    }

    MaterialRef material(const std::string& name) override {
        std::vector<std::string> libErrors;
        const bool ok = content_.loadMaterials(libErrors);
        for (auto& m : libErrors) addError(entry_.errors, std::move(m));
        if (!ok) return nullptr;
        MaterialRef m = content_.material(name, nullptr);
        if (!m) error(fmt::format("unknown material \"{}\"", name));
        return m;
    }

    SoundRef sound(const std::string& path) override {
        std::string problem;
        SoundRef s = content_.sound(path, &problem);
        if (!s) error(problem);
        return s;
    }

    std::shared_ptr<const void> file(const std::string& path) override {
        std::vector<std::string> fileErrors;
        auto data = content_.file(path, &fileErrors);
        for (auto& m : fileErrors) error(m);
        if (data) entry_.files.insert(path);
        return data;
    }

    void absorb(const Content::FileEntry& dep) {
        if (&dep == &entry_) return;
        for (const auto& m : dep.errors) addError(entry_.errors, m);
        entry_.files.insert(dep.files.begin(), dep.files.end());
    }

    void setWhere(std::string w, std::string owner = {}) {
        where_ = std::move(w);
        owner_ = std::move(owner);
    }
    void setOwner(std::string owner) { owner_ = std::move(owner); }

    Content& content() { return content_; }
    Content::FileEntry& entry() { return entry_; }

private:
    Content& content_;
    Content::FileEntry& entry_;
    std::string file_;
    std::string where_;  // object path
    std::string owner_;  // component type, or empty for object keys
};

// Loads one component's fields (all keys but the reserved ones) into its prototype.
void loadComponentFields(const ProtoComponent& pc, const Json& j, FileContext& ctx) {
    ctx.setOwner(pc.type->name);
    void* self = pc.type->self(pc.proto.get());
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "type" || it.key() == "enabled") continue;
        ctx.pushField(it.key());
        if (const FieldInfo* f = pc.type->field(it.key()))
            f->codec->load(it.value(), f->address(self), ctx);
        else
            ctx.error("unknown field");
        ctx.popField();
    }
    ctx.setOwner({});
}

class TemplateParser {
public:
    TemplateParser(Content& content, Content::FileEntry& entry, const std::string& file)
        : ctx_(content, entry, file), t_(*entry.tpl) {}

    void parse(const Json& j) {
        if (t_.isScene)
            parseScene(j);
        else if (parseObject(j, -1, "") < 0 && ctx_.entry().errors.empty())
            ctx_.error("a template needs one root object");
        for (const auto& p : pendingComponents_) {
            ctx_.setWhere(t_.objectPath(p.object));
            loadComponentFields(component(p.object, p.component), *p.json, ctx_);
        }
        for (const auto& o : pendingOverrides_) applyOverrides(o);
        if (t_.isScene && placed_) resolvePlacedPaths();
    }

private:
    struct PendingComponent {
        int object;
        int component;
        const Json* json;
    };
    struct PendingOverride {
        int base;  // the placed root in this file
        std::shared_ptr<const Template> placed;
        const Json* json;
    };

    ProtoObject& object(int i) { return t_.objects[static_cast<std::size_t>(i)]; }

    static constexpr int kMaxDepth = 256;
    int depth_ = 0;

    // In a scene, paths that pointed outside a placed template name objects of this scene.
    void resolvePlacedPaths() {
        CopyContext resolve;
        resolve.resolveIn = &ctx_;
        for (std::size_t i = 0; i < t_.objects.size(); ++i) {
            ctx_.setWhere(t_.objectPath(static_cast<int>(i)));
            for (ProtoComponent& pc : t_.objects[i].components) {
                ctx_.setOwner(pc.type->name);
                void* self = pc.type->self(pc.proto.get());
                codec::copyFields(*pc.type, self, self, resolve);
            }
        }
        ctx_.setOwner({});
    }
    ProtoComponent& component(int o, int c) {
        return object(o).components[static_cast<std::size_t>(c)];
    }

    void parseScene(const Json& j) {
        if (!j.is_object()) {
            ctx_.typeError("a scene object {\"objects\": [...]}", j);
            return;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() != "objects") {
                ctx_.setWhere({}, it.key());
                ctx_.error("unknown key");
                continue;
            }
            if (!it.value().is_array()) {
                ctx_.setWhere({}, "objects");
                ctx_.typeError("an array", it.value());
                continue;
            }
            for (const Json& o : it.value()) parseObject(o, -1, "");
        }
    }

    std::string childWhere(int parent, const Json& j) const {
        std::string name = j.is_object() && j.contains("name") && j["name"].is_string()
                               ? j["name"].get<std::string>()
                               : std::string("?");
        return parent >= 0 ? t_.objectPath(parent) + "/" + name : name;
    }

    // name, active, layer, position, euler, scale: false when key is none of them.
    bool objectProperty(const std::string& key, const Json& v, int idx) {
        ctx_.setOwner(key);
        bool known = true;
        if (key == "name") {
            if (v.is_string() && !v.get<std::string>().empty())
                object(idx).name = v.get<std::string>();
            else
                ctx_.typeError("a non-empty string", v);
        } else if (key == "active") {
            Codec<bool>::load(v, object(idx).active, ctx_);
        } else if (key == "layer") {
            long long l = 0;
            if (codec::loadInt(v, 0, 31, l, ctx_)) object(idx).layer = static_cast<int>(l);
        } else if (key == "position") {
            Codec<glm::vec3>::load(v, object(idx).position, ctx_);
        } else if (key == "euler") {
            Codec<glm::quat>::load(v, object(idx).rotation, ctx_);
        } else if (key == "scale") {
            Codec<glm::vec3>::load(v, object(idx).scale, ctx_);
        } else {
            known = false;
        }
        ctx_.setOwner({});
        return known;
    }

    int parseObject(const Json& j, int parent, const std::string&) {
        if (!j.is_object()) {
            ctx_.setWhere(parent >= 0 ? t_.objectPath(parent) : std::string(), "children");
            ctx_.typeError("an object", j);
            return -1;
        }
        if (j.contains("template")) return placeTemplate(j, parent);
        const int idx = static_cast<int>(t_.objects.size());
        t_.objects.emplace_back();
        object(idx).parent = parent;
        auto name = j.find("name");
        if (name != j.end() && name->is_string()) object(idx).name = name->get<std::string>();
        if (name == j.end()) {
            ctx_.setWhere(childWhere(parent, j), "name");
            ctx_.error("an object needs a name");
            object(idx).name = "?";
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            ctx_.setWhere(t_.objectPath(idx));
            if (objectProperty(it.key(), it.value(), idx)) continue;
            if (it.key() == "components")
                parseComponents(it.value(), idx);
            else if (it.key() == "children")
                parseChildren(it.value(), idx);
            else {
                ctx_.setOwner(it.key());
                ctx_.error("unknown key");
            }
        }
        return idx;
    }

    void parseChildren(const Json& v, int idx) {
        if (!v.is_array()) {
            ctx_.setWhere(t_.objectPath(idx), "children");
            ctx_.typeError("an array", v);
            return;
        }
        // Objects are parsed (and later built and drawn) recursively: a runaway nesting must be
        // an error, not a stack overflow.
        if (depth_ >= kMaxDepth) {
            ctx_.setWhere(t_.objectPath(idx), "children");
            ctx_.error(fmt::format("objects nested deeper than {} levels", kMaxDepth));
            return;
        }
        ++depth_;
        for (const Json& c : v) parseObject(c, idx, "");
        --depth_;
    }

    void parseComponents(const Json& v, int idx) {
        if (!v.is_array()) {
            ctx_.setWhere(t_.objectPath(idx), "components");
            ctx_.typeError("an array", v);
            return;
        }
        for (std::size_t i = 0; i < v.size(); ++i) {
            const Json& c = v[i];
            ctx_.setWhere(t_.objectPath(idx), fmt::format("components[{}]", i));
            if (!c.is_object()) {
                ctx_.typeError("an object {\"type\": ...}", c);
                continue;
            }
            auto type = c.find("type");
            if (type == c.end() || !type->is_string()) {
                ctx_.error("a component needs a \"type\"");
                continue;
            }
            const TypeInfo* info = Types::find(type->get<std::string>());
            if (!info || !info->isComponent) {
                ctx_.error(fmt::format("unknown component type \"{}\"", type->get<std::string>()));
                continue;
            }
            ProtoComponent pc;
            pc.type = info;
            pc.proto = info->create();
            if (auto en = c.find("enabled"); en != c.end()) {
                ctx_.setOwner(info->name);
                ctx_.pushField("enabled");
                Codec<bool>::load(*en, pc.enabled, ctx_);
                ctx_.popField();
            }
            object(idx).components.push_back(std::move(pc));
            pendingComponents_.push_back(
                {idx, static_cast<int>(object(idx).components.size()) - 1, &c});
        }
    }

    int placeTemplate(const Json& j, int parent) {
        ctx_.setWhere(childWhere(parent, j), "template");
        const Json& pathJson = j["template"];
        if (!pathJson.is_string()) {
            ctx_.typeError("a template path", pathJson);
            return -1;
        }
        const std::string path = pathJson.get<std::string>();
        if (const std::string why = Content::refusedReference(path, Content::Kind::Template);
            !why.empty()) {
            ctx_.error(why);
            return -1;
        }
        if (const std::string why = ctx_.content().pathProblem(path); !why.empty()) {
            ctx_.error(why);
            return -1;
        }
        if (!ctx_.content().fileExists(path)) {
            ctx_.error(fmt::format("missing file {}", path));
            return -1;
        }
        Content::FileEntry& e = ctx_.content().loadTemplateFile(path, false);
        if (e.loading) {
            ctx_.error(fmt::format("{} contains itself", path));
            return -1;
        }
        ctx_.absorb(e);
        if (!e.tpl || e.tpl->objects.empty() || e.tpl->isScene) {
            if (e.tpl && e.tpl->isScene)
                ctx_.error(fmt::format("{} is a scene, not a template", path));
            return -1;
        }
        const int base = flatten(*e.tpl, parent);
        placed_ = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            ctx_.setWhere(t_.objectPath(base));
            if (it.key() == "template" || objectProperty(it.key(), it.value(), base)) continue;
            if (it.key() == "overrides") {
                pendingOverrides_.push_back({base, e.tpl, &it.value()});
            } else {
                ctx_.setOwner(it.key());
                ctx_.error("unknown key");
            }
        }
        return base;
    }

    // Copies a parsed template into this file; its local references shift to the copies.
    int flatten(const Template& n, int parent) {
        const int base = static_cast<int>(t_.objects.size());
        CopyContext copy;
        copy.flatten = true;
        copy.objectOffset = base;
        for (const ProtoObject& po : n.objects) {
            ProtoObject o;
            o.name = po.name;
            o.parent = po.parent >= 0 ? po.parent + base : parent;
            o.active = po.active;
            o.layer = po.layer;
            o.position = po.position;
            o.rotation = po.rotation;
            o.scale = po.scale;
            for (const ProtoComponent& pc : po.components) {
                ProtoComponent c;
                c.type = pc.type;
                c.enabled = pc.enabled;
                c.proto = pc.type->create();
                codec::copyFields(*pc.type, pc.type->self(pc.proto.get()),
                                  pc.type->self(c.proto.get()), copy);
                o.components.push_back(std::move(c));
            }
            t_.objects.push_back(std::move(o));
        }
        return base;
    }

    // {"<path in the placed template>": {"<Component>": {fields}, "<object key>": value}}
    void applyOverrides(const PendingOverride& po) {
        ctx_.setWhere(t_.objectPath(po.base), "overrides");
        if (!po.json->is_object()) {
            ctx_.typeError("an object", *po.json);
            return;
        }
        for (auto it = po.json->begin(); it != po.json->end(); ++it) {
            const int inner = po.placed->findObject(it.key());
            ctx_.setWhere(t_.objectPath(po.base), "overrides");
            if (inner < 0) {
                ctx_.error(fmt::format("no object \"{}\" in {}", it.key(), po.placed->path));
                continue;
            }
            if (!it.value().is_object()) {
                ctx_.typeError("an object", it.value());
                continue;
            }
            overrideObject(po.base + inner, it.value());
        }
    }

    void overrideObject(int idx, const Json& j) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            ctx_.setWhere(t_.objectPath(idx));
            if (objectProperty(it.key(), it.value(), idx)) continue;
            ProtoComponent* target = nullptr;
            for (auto& c : object(idx).components)
                if (c.type->name == it.key()) {
                    target = &c;
                    break;
                }
            ctx_.setOwner(it.key());
            if (!target) {
                ctx_.error(Types::find(it.key()) ? "no such component on this object"
                                                 : "unknown component type");
                continue;
            }
            if (!it.value().is_object()) {
                ctx_.typeError("an object of field values", it.value());
                continue;
            }
            if (auto en = it.value().find("enabled"); en != it.value().end()) {
                ctx_.pushField("enabled");
                Codec<bool>::load(*en, target->enabled, ctx_);
                ctx_.popField();
            }
            loadComponentFields(*target, it.value(), ctx_);
        }
    }

    FileContext ctx_;
    Template& t_;
    std::vector<PendingComponent> pendingComponents_;
    std::vector<PendingOverride> pendingOverrides_;
    bool placed_ = false;
};

}  // namespace

void parseTemplate(Content& content, Content::FileEntry& entry, const std::string& file,
                   const Json& j) {
    TemplateParser(content, entry, file).parse(j);
}

void parseAsset(Content& content, Content::FileEntry& entry, const std::string& file,
                const Json& j) {
    FileContext ctx(content, entry, file);
    if (!j.is_object()) {
        ctx.typeError("a data asset {\"type\": ..., \"fields\": {...}}", j);
        return;
    }
    auto type = j.find("type");
    if (type == j.end() || !type->is_string()) {
        ctx.setWhere({}, "type");
        ctx.error("a data asset needs a \"type\"");
        return;
    }
    const TypeInfo* info = Types::find(type->get<std::string>());
    if (!info || info->isComponent || !info->makeShared) {
        ctx.setWhere({}, "type");
        ctx.error(fmt::format("unknown data asset type \"{}\"", type->get<std::string>()));
        return;
    }
    entry.type = info;
    entry.asset = info->makeShared();
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "type") continue;
        if (it.key() != "fields") {
            ctx.setWhere({}, it.key());
            ctx.error("unknown key");
            continue;
        }
        ctx.setWhere({}, info->name);
        if (!it.value().is_object()) {
            ctx.typeError("an object of field values", it.value());
            continue;
        }
        for (auto f = it.value().begin(); f != it.value().end(); ++f) {
            ctx.pushField(f.key());
            if (const FieldInfo* fi = info->field(f.key()))
                fi->codec->load(f.value(), fi->address(entry.asset.get()), ctx);
            else
                ctx.error("unknown field");
            ctx.popField();
        }
    }
    ctx.setWhere({}, info->name);
    for (const FieldInfo& fi : info->fields)
        if (fi.abovezero && !fi.abovezero(entry.asset.get())) {
            ctx.pushField(fi.name);
            ctx.error("must be above 0 (the game divides by it)");
            ctx.popField();
        }
    if (info->problems) {
        ctx.setWhere({}, info->name);
        for (const auto& p : info->problems(entry.asset.get())) ctx.error(p);
    }
}

namespace {
class MaterialContext : public LoadContext {
public:
    MaterialContext(std::vector<std::string>& errors, std::string file)
        : errors_(errors), file_(std::move(file)) {}
    void error(std::string_view problem) override {
        std::string m = file_ + ": ";
        if (!where_.empty()) m += where_ + ": ";
        if (!fieldPath().empty()) m += fieldPath() + ": ";
        addError(errors_, m + std::string(problem));
    }
    bool resolve(const std::string&, bool, ComponentMatch, std::string_view, Target&) override {
        return false;
    }
    bool hasComponent(int, std::string_view) const override { return false; }
    Prefab prefab(const std::string&) override { return {}; }
    std::shared_ptr<void> asset(const std::string&, const TypeInfo&) override { return nullptr; }
    MaterialRef material(const std::string&) override { return nullptr; }
    std::string where_;

private:
    std::vector<std::string>& errors_;
    std::string file_;
};

void parseMaterial(const Json& def, Material& m, MaterialContext& ctx) {
    for (auto it = def.begin(); it != def.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = it.value();
        ctx.pushField(k);
        if (k == "color") {
            codec::loadColor(v, m.color, ctx);
        } else if (k == "renderQueue") {
            Codec<int>::load(v, m.renderQueue, ctx);
        } else if (k == "texture") {
            Codec<std::string>::load(v, m.texture, ctx);
        } else if (k == "ints") {
            if (!v.is_object()) ctx.typeError("an object of integers", v);
            for (auto p = v.begin(); v.is_object() && p != v.end(); ++p) {
                ctx.pushField(p.key());
                Codec<int>::load(p.value(), m.ints[p.key()], ctx);
                ctx.popField();
            }
        } else if (k == "keywords") {
            std::vector<std::string> words;
            Codec<std::vector<std::string>>::load(v, words, ctx);
            m.keywords.insert(words.begin(), words.end());
        } else {
            ctx.error("unknown key");
        }
        ctx.popField();
    }
}
}  // namespace

void parseMaterials(const std::string& file, const Json& j, std::map<std::string, MaterialRef>& out,
                    std::vector<std::string>& errors) {
    MaterialContext ctx(errors, file);
    if (!j.is_object()) {
        ctx.typeError("an object of materials by name", j);
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        ctx.where_ = it.key();
        if (!it.value().is_object()) {
            ctx.typeError("a material definition object", it.value());
            continue;
        }
        auto m = std::make_shared<Material>();
        m->name = it.key();
        parseMaterial(it.value(), *m, ctx);
        out[it.key()] = std::move(m);
    }
}

}  // namespace engine::loader
