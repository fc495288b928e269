#include "engine/data/Codecs.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/data/Content.h"
#include "engine/scene/Scene.h"

namespace engine {

// ---- LoadContext -------------------------------------------------------------------------

namespace {
const char* jsonKind(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::number_float:
            return "a number";
        default:
            return "an integer";
    }
}
}  // namespace

void LoadContext::typeError(std::string_view expected, const Json& got) {
    error(fmt::format("expected {}, got {}", expected, jsonKind(got)));
}

void LoadContext::pushField(std::string_view name) {
    if (fields_.empty())
        fields_.emplace_back(name);
    else
        fields_.push_back(fields_.back() + "." + std::string(name));
}

void LoadContext::pushIndex(std::size_t i) {
    fields_.push_back((fields_.empty() ? std::string() : fields_.back()) + fmt::format("[{}]", i));
}

std::string LoadContext::fieldPath() const {
    return fields_.empty() ? std::string() : fields_.back();
}

DeferredPrefab LoadContext::deferredPrefab(const std::string& path) {
    error("no templates can be named here: " + path);
    return {};
}

DeferredAssetRef LoadContext::deferredAsset(const std::string& path, const TypeInfo& type) {
    return DeferredAssetRef::loaded(asset(path, type));
}

// ---- CopyContext -------------------------------------------------------------------------

namespace {
// "path" or "path#Type"
void splitRefPath(const std::string& full, std::string_view& path, std::string_view& type) {
    std::string_view s(full);
    auto hash = s.find('#');
    path = s.substr(0, hash);
    type = hash == std::string_view::npos ? std::string_view() : s.substr(hash + 1);
}
}  // namespace

Object* CopyContext::findObject(const std::string& path) const {
    std::string_view p, t;
    splitRefPath(path, p, t);
    Object* o = scene ? scene->find(p) : nullptr;
    if (!o) logError(fmt::format("reference {} not found in the scene", path));
    return o;
}

Component* CopyContext::findComponent(const std::string& path, ComponentMatch match) const {
    std::string_view p, t;
    splitRefPath(path, p, t);
    Object* o = scene ? scene->find(p) : nullptr;
    if (o)
        for (const auto& c : o->components())
            if ((t.empty() || c->typeName() == t) && match(c.get())) return c.get();
    logError(fmt::format("reference {} not found in the scene", path));
    return nullptr;
}

// ---- Numbers, vectors, colours, curves, paths --------------------------------------------

namespace codec {

bool loadFloat(const Json& j, float& out, LoadContext& ctx) {
    if (!j.is_number()) {
        ctx.typeError("a number", j);
        return false;
    }
    out = j.get<float>();
    return true;
}

bool loadInt(const Json& j, long long lo, long long hi, long long& out, LoadContext& ctx) {
    long long v = 0;
    if (j.is_number_integer()) {
        v = j.get<long long>();
    } else if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>()) {
        // Range-checked as a double first: a cast of 1e30 to an integer has no defined result.
        const double d = j.get<double>();
        if (d < static_cast<double>(lo) || d > static_cast<double>(hi) ||
            d >= 9223372036854775807.0) {
            ctx.error(fmt::format("{} is out of range", d));
            return false;
        }
        v = static_cast<long long>(d);
    } else {
        ctx.typeError("an integer", j);
        return false;
    }
    if (v < lo || v > hi) {
        ctx.error(fmt::format("{} is out of range", v));
        return false;
    }
    out = v;
    return true;
}

Json dumpFloat(float v) {
    if (!std::isfinite(v)) return nullptr;
    // The shortest text that reads back as the same float, so dumps show 0.1 and not 0.100000001.
    return std::strtod(fmt::format("{}", v).c_str(), nullptr);
}

bool loadFloats(const Json& j, float* out, int n, LoadContext& ctx) {
    if (!j.is_array() || j.size() != static_cast<std::size_t>(n)) {
        ctx.typeError(fmt::format("an array of {} numbers", n), j);
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!j[static_cast<std::size_t>(i)].is_number()) {
            ctx.typeError(fmt::format("an array of {} numbers", n), j);
            return false;
        }
        out[i] = j[static_cast<std::size_t>(i)].get<float>();
    }
    return true;
}

Json dumpFloats(const float* v, int n) {
    Json a = Json::array();
    for (int i = 0; i < n; ++i) a.push_back(dumpFloat(v[i]));
    return a;
}

int enumIndex(const Json& j, const char* const* names, int count, LoadContext& ctx) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        for (int i = 0; i < count; ++i)
            if (s == names[i]) return i;
        ctx.error(fmt::format("\"{}\" is not a value of the enumeration", s));
        return -1;
    }
    if (j.is_number_integer()) {
        long long v = j.get<long long>();
        if (v >= 0 && v < count) return static_cast<int>(v);
        ctx.error(fmt::format("{} is out of the enumeration's range 0..{}", v, count - 1));
        return -1;
    }
    ctx.typeError("an enumeration name or number", j);
    return -1;
}

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool loadColor(const Json& j, Color& out, LoadContext& ctx) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float ch[4] = {1.f, 1.f, 1.f, 1.f};
            bool ok = true;
            for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
                if (hi < 0 || lo < 0) ok = false;
                ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.f;
            }
            if (ok) {
                out = Color(ch[0], ch[1], ch[2], ch[3]);
                return true;
            }
        }
        ctx.error(fmt::format("\"{}\" is not a colour (#RRGGBB or #RRGGBBAA)", s));
        return false;
    }
    float f[4] = {1.f, 1.f, 1.f, 1.f};
    if (j.is_array() && j.size() == 3) {
        if (!loadFloats(j, f, 3, ctx)) return false;
    } else if (!loadFloats(j, f, 4, ctx)) {
        return false;
    }
    out = Color(f[0], f[1], f[2], f[3]);
    return true;
}

bool loadCurve(const Json& j, Curve& out, LoadContext& ctx) {
    const Json* keys = &j;
    if (j.is_object()) {
        auto it = j.find("keys");
        if (it == j.end() || j.size() != 1) {
            ctx.error("a curve object holds only \"keys\"");
            return false;
        }
        keys = &*it;
    }
    if (!keys->is_array()) {
        ctx.typeError("an array of curve keys", *keys);
        return false;
    }
    Curve c;
    for (const Json& k : *keys) {
        float f[4] = {0.f, 0.f, 0.f, 0.f};
        if (k.is_array() && k.size() == 2) {
            if (!loadFloats(k, f, 2, ctx)) return false;
        } else if (!loadFloats(k, f, 4, ctx)) {
            return false;
        }
        if (!c.keys.empty() && f[0] < c.keys.back().time) {
            ctx.error("curve keys must be in time order");
            return false;
        }
        c.keys.push_back({f[0], f[1], f[2], f[3]});
    }
    out = std::move(c);
    return true;
}

Json dumpCurve(const Curve& c) {
    Json a = Json::array();
    for (const auto& k : c.keys) {
        float f[4] = {k.time, k.value, k.inTangent, k.outTangent};
        a.push_back(dumpFloats(f, 4));
    }
    return a;
}

bool loadTrackPath(const Json& j, TrackPath& out, LoadContext& ctx) {
    const Json* pts = &j;
    TrackPath p;
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "points") {
                pts = &it.value();
            } else if (it.key() == "local") {
                if (!it.value().is_boolean()) {
                    ctx.typeError("a boolean for \"local\"", it.value());
                    return false;
                }
                p.local = it.value().get<bool>();
            } else {
                ctx.error(
                    fmt::format("a path holds \"points\" and \"local\", not \"{}\"", it.key()));
                return false;
            }
        }
        if (pts == &j) {
            ctx.error("a path needs \"points\"");
            return false;
        }
    }
    if (!pts->is_array()) {
        ctx.typeError("an array of points", *pts);
        return false;
    }
    for (const Json& q : *pts) {
        float f[3];
        if (!loadFloats(q, f, 3, ctx)) return false;
        p.points.emplace_back(f[0], f[1], f[2]);
    }
    out = std::move(p);
    return true;
}

Json dumpTrackPath(const TrackPath& p) {
    Json pts = Json::array();
    for (const auto& q : p.points) pts.push_back(dumpFloats(&q.x, 3));
    return Json{{"points", pts}, {"local", p.local}};
}

bool loadQuat(const Json& j, glm::quat& out, LoadContext& ctx) {
    float f[3];
    if (!loadFloats(j, f, 3, ctx)) return false;
    out = eulerToQuat({f[0], f[1], f[2]});
    return true;
}

Json dumpQuat(const glm::quat& q) {
    glm::vec3 e = quatToEuler(q);
    return dumpFloats(&e.x, 3);
}

// ---- Records -----------------------------------------------------------------------------

void loadFields(const TypeInfo& type, void* owner, const Json& j, LoadContext& ctx) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = type.field(it.key());
        ctx.pushField(it.key());
        if (!f)
            ctx.error(fmt::format("unknown field of {}", type.name));
        else
            f->codec->load(it.value(), f->address(owner), ctx);
        ctx.popField();
    }
}

Json dumpFields(const TypeInfo& type, const void* owner) {
    Json o = Json::object();
    for (const auto& f : type.fields)
        o[f.name] = f.codec->dump(f.address(const_cast<void*>(owner)));
    return o;
}

namespace {
// Fields are members: their offsets are the same in every value of the type.
void planCopy(const TypeInfo& type, const void* sample) {
    auto* base = static_cast<unsigned char*>(const_cast<void*>(sample));
    std::vector<TypeInfo::CopyStep> steps;
    for (const auto& f : type.fields) {
        const auto offset =
            static_cast<std::size_t>(static_cast<unsigned char*>(f.address(base)) - base);
        const std::size_t bytes = f.codec->plainBytes;
        if (bytes > 0 && !steps.empty() && steps.back().bytes > 0 &&
            steps.back().offset + steps.back().bytes == offset) {
            steps.back().bytes += bytes;
            continue;
        }
        steps.push_back({offset, bytes, f.codec});
    }
    type.copySteps = std::move(steps);
    type.copyPlanned = true;
}
}  // namespace

void copyFields(const TypeInfo& type, const void* from, void* to, CopyContext& ctx) {
    if (ctx.resolveIn) {
        for (const auto& f : type.fields) {
            ctx.resolveIn->pushField(f.name);
            f.codec->copy(f.address(const_cast<void*>(from)), f.address(to), ctx);
            ctx.resolveIn->popField();
        }
        return;
    }
    if (!type.copyPlanned) planCopy(type, from);
    const auto* src = static_cast<const unsigned char*>(from);
    auto* dst = static_cast<unsigned char*>(to);
    for (const TypeInfo::CopyStep& s : type.copySteps) {
        if (s.bytes > 0)
            std::memcpy(dst + s.offset, src + s.offset, s.bytes);
        else
            s.codec->copy(src + s.offset, dst + s.offset, ctx);
    }
}

// ---- References and shared content ---------------------------------------------------------

bool loadRef(const Json& j, bool wantComponent, ComponentMatch match, std::string_view typeName,
             LoadContext::Target& out, std::string& path, LoadContext& ctx) {
    if (j.is_null()) {
        out = {};
        path.clear();
        return true;
    }
    if (!j.is_string()) {
        ctx.typeError("a path", j);
        return false;
    }
    const auto& s = j.get_ref<const std::string&>();
    if (!ctx.resolve(s, wantComponent, match, typeName, out)) return false;
    path = out.external ? s : std::string();
    return true;
}

namespace {
std::string objectPath(const Object* o) {
    std::string p = o->name();
    for (const Object* a = o->parent(); a; a = a->parent()) p = a->name() + "/" + p;
    return p;
}
}  // namespace

Json dumpObjectRef(const Object* o) {
    return objectPath(o);
}

Json dumpComponentRef(const Component* c) {
    return objectPath(&c->object()) + "#" + std::string(c->typeName());
}

Json dumpPrefab(const Prefab& p) {
    return p ? Json(p.name()) : Json();
}

namespace {
// The path of a template field; null for none (and for a value that is no path, with an error).
const std::string* templatePath(const Json& j, LoadContext& ctx) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) {
        ctx.typeError("a template path", j);
        return nullptr;
    }
    return &j.get_ref<const std::string&>();
}

// The path of a data asset field; null for none (an empty path names no asset, as null does)
// and for a value that is no path, with an error.
const std::string* namedAssetPath(const Json& j, LoadContext& ctx) {
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) return nullptr;
    if (!j.is_string()) {
        ctx.typeError("a data asset path", j);
        return nullptr;
    }
    return &j.get_ref<const std::string&>();
}
}  // namespace

Prefab loadPrefab(const Json& j, LoadContext& ctx) {
    const std::string* path = templatePath(j, ctx);
    return path ? ctx.prefab(*path) : Prefab();
}

DeferredPrefab loadDeferredPrefab(const Json& j, LoadContext& ctx) {
    const std::string* path = templatePath(j, ctx);
    return path ? ctx.deferredPrefab(*path) : DeferredPrefab();
}

std::shared_ptr<void> loadAsset(const Json& j, const TypeInfo& type, LoadContext& ctx) {
    const std::string* path = namedAssetPath(j, ctx);
    return path ? ctx.asset(*path, type) : nullptr;
}

DeferredAssetRef loadDeferredAsset(const Json& j, const TypeInfo& type, LoadContext& ctx) {
    const std::string* path = namedAssetPath(j, ctx);
    return path ? ctx.deferredAsset(*path, type) : DeferredAssetRef();
}

Json dumpAsset(const void* p, const TypeInfo& type) {
    if (!p) return nullptr;
    std::string path = Content::assetPath(p);
    return path.empty() ? Json(type.name) : Json(path);
}

MaterialRef loadMaterial(const Json& j, LoadContext& ctx) {
    if (!j.is_string()) {
        ctx.typeError("a material name", j);
        return nullptr;
    }
    return ctx.material(j.get<std::string>());
}

SoundRef loadSound(const Json& j, LoadContext& ctx) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) {
        ctx.typeError("a sound file path", j);
        return nullptr;
    }
    return ctx.sound(j.get<std::string>());
}

void loadFileName(const Json& j, FileName& out, LoadContext& ctx) {
    if (!j.is_string()) {
        ctx.typeError("a name or a content path", j);
        return;
    }
    FileName f(j.get<std::string>());
    if (f.isFile() && !(f.data = ctx.file(f.name))) return;
    out = std::move(f);
}

}  // namespace codec
}  // namespace engine
