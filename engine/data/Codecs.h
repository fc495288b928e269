#pragma once
// Field codecs: how each C++ field type is read from content, dumped and copied. Included by
// Reflect.h; add a specialisation of Codec<T> here for a new kind of field.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/data/Color.h"
#include "engine/data/Context.h"
#include "engine/data/Curve.h"
#include "engine/data/FileAsset.h"
#include "engine/data/Material.h"
#include "engine/data/Reflect.h"
#include "engine/data/TrackPath.h"

namespace engine {

// Shared steps (Codecs.cpp).
namespace codec {
bool loadFloat(const Json& j, float& out, LoadContext& ctx);
bool loadInt(const Json& j, long long lo, long long hi, long long& out, LoadContext& ctx);
Json dumpFloat(float v);
bool loadFloats(const Json& j, float* out, int n, LoadContext& ctx);
Json dumpFloats(const float* v, int n);
int enumIndex(const Json& j, const char* const* names, int count, LoadContext& ctx);
bool loadColor(const Json& j, Color& out, LoadContext& ctx);
bool loadCurve(const Json& j, Curve& out, LoadContext& ctx);
Json dumpCurve(const Curve& c);
bool loadTrackPath(const Json& j, TrackPath& out, LoadContext& ctx);
Json dumpTrackPath(const TrackPath& p);
bool loadQuat(const Json& j, glm::quat& out, LoadContext& ctx);
Json dumpQuat(const glm::quat& q);
// Fields of a record or component, by name; unknown names are errors.
void loadFields(const TypeInfo& type, void* owner, const Json& j, LoadContext& ctx);
Json dumpFields(const TypeInfo& type, const void* owner);
void copyFields(const TypeInfo& type, const void* from, void* to, CopyContext& ctx);
// References.
bool loadRef(const Json& j, bool wantComponent, ComponentMatch match, std::string_view typeName,
             LoadContext::Target& out, std::string& path, LoadContext& ctx);
Json dumpObjectRef(const Object* o);
Json dumpComponentRef(const Component* c);
Json dumpPrefab(const Prefab& p);
Prefab loadPrefab(const Json& j, LoadContext& ctx);
DeferredPrefab loadDeferredPrefab(const Json& j, LoadContext& ctx);
std::shared_ptr<void> loadAsset(const Json& j, const TypeInfo& type, LoadContext& ctx);
DeferredAssetRef loadDeferredAsset(const Json& j, const TypeInfo& type, LoadContext& ctx);
Json dumpAsset(const void* p, const TypeInfo& type);
MaterialRef loadMaterial(const Json& j, LoadContext& ctx);
SoundRef loadSound(const Json& j, LoadContext& ctx);
void loadFileName(const Json& j, FileName& out, LoadContext& ctx);
void loadHook(const Json& j, EventHook& out, LoadContext& ctx);
Json dumpHook(const EventHook& h);
void copyHook(const EventHook& from, EventHook& to, CopyContext& ctx);
}  // namespace codec

template <class T>
struct PlainCodec;

template <class T>
const FieldCodec& codecOf() {
    constexpr bool plain =
        std::is_base_of_v<PlainCodec<T>, Codec<T>> && std::is_trivially_copyable_v<T>;
    static const FieldCodec c{
        Codec<T>::name(),
        [](const Json& j, void* f, LoadContext& ctx) {
            Codec<T>::load(j, *static_cast<T*>(f), ctx);
        },
        [](const void* f) { return Codec<T>::dump(*static_cast<const T*>(f)); },
        [](const void* from, void* to, CopyContext& ctx) {
            Codec<T>::copy(*static_cast<const T*>(from), *static_cast<T*>(to), ctx);
        },
        plain ? sizeof(T) : 0,
    };
    return c;
}

// Plain values copy as values.
template <class T>
struct PlainCodec {
    static void copy(const T& from, T& to, CopyContext&) { to = from; }
};

template <>
struct Codec<bool> : PlainCodec<bool> {
    static const char* name() { return "bool"; }
    static void load(const Json& j, bool& v, LoadContext& ctx) {
        if (j.is_boolean())
            v = j.get<bool>();
        else
            ctx.typeError("a boolean", j);
    }
    static Json dump(bool v) { return v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>>
    : PlainCodec<T> {
    static const char* name() { return "int"; }
    static void load(const Json& j, T& v, LoadContext& ctx) {
        long long x = 0;
        if (codec::loadInt(j, static_cast<long long>(std::numeric_limits<T>::min()),
                           static_cast<long long>(std::numeric_limits<T>::max()), x, ctx))
            v = static_cast<T>(x);
    }
    static Json dump(T v) { return v; }
};

template <>
struct Codec<float> : PlainCodec<float> {
    static const char* name() { return "float"; }
    static void load(const Json& j, float& v, LoadContext& ctx) { codec::loadFloat(j, v, ctx); }
    static Json dump(float v) { return codec::dumpFloat(v); }
};

template <>
struct Codec<std::string> : PlainCodec<std::string> {
    static const char* name() { return "string"; }
    static void load(const Json& j, std::string& v, LoadContext& ctx) {
        if (j.is_string())
            v = j.get<std::string>();
        else
            ctx.typeError("a string", j);
    }
    static Json dump(const std::string& v) { return v; }
};

template <class E, class = void>
struct HasEnumNames : std::false_type {};
template <class E>
struct HasEnumNames<E, std::void_t<decltype(EnumNames<E>::names)>> : std::true_type {};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> : PlainCodec<E> {
    static_assert(HasEnumNames<E>::value, "enumeration fields need ENGINE_ENUM_NAMES(E, ...)");
    static const char* name() { return "enum"; }
    static void load(const Json& j, E& v, LoadContext& ctx) {
        const auto& n = EnumNames<E>::names;
        int i = codec::enumIndex(j, n.data(), static_cast<int>(n.size()), ctx);
        if (i >= 0) v = static_cast<E>(i);
    }
    static Json dump(E v) {
        const auto& n = EnumNames<E>::names;
        auto i = static_cast<std::size_t>(v);
        if (i < n.size()) return n[i];
        return static_cast<long long>(v);
    }
};

template <int N>
struct VecCodec {
    template <class V>
    static void load(const Json& j, V& v, LoadContext& ctx) {
        float f[N];
        if (codec::loadFloats(j, f, N, ctx))
            for (int i = 0; i < N; ++i) v[i] = f[i];
    }
    template <class V>
    static Json dump(const V& v) {
        float f[N];
        for (int i = 0; i < N; ++i) f[i] = v[i];
        return codec::dumpFloats(f, N);
    }
};

template <>
struct Codec<glm::vec2> : PlainCodec<glm::vec2>, VecCodec<2> {
    static const char* name() { return "vec2"; }
};
template <>
struct Codec<glm::vec3> : PlainCodec<glm::vec3>, VecCodec<3> {
    static const char* name() { return "vec3"; }
};
template <>
struct Codec<glm::vec4> : PlainCodec<glm::vec4>, VecCodec<4> {
    static const char* name() { return "vec4"; }
};

// Rotations are authored as Euler angles in degrees.
template <>
struct Codec<glm::quat> : PlainCodec<glm::quat> {
    static const char* name() { return "rotation"; }
    static void load(const Json& j, glm::quat& v, LoadContext& ctx) { codec::loadQuat(j, v, ctx); }
    static Json dump(const glm::quat& v) { return codec::dumpQuat(v); }
};

template <>
struct Codec<Color> : PlainCodec<Color> {
    static const char* name() { return "color"; }
    static void load(const Json& j, Color& v, LoadContext& ctx) { codec::loadColor(j, v, ctx); }
    static Json dump(const Color& c) {
        float f[4] = {c.r, c.g, c.b, c.a};
        return codec::dumpFloats(f, 4);
    }
};

template <>
struct Codec<Curve> : PlainCodec<Curve> {
    static const char* name() { return "curve"; }
    static void load(const Json& j, Curve& v, LoadContext& ctx) { codec::loadCurve(j, v, ctx); }
    static Json dump(const Curve& c) { return codec::dumpCurve(c); }
};

template <>
struct Codec<TrackPath> : PlainCodec<TrackPath> {
    static const char* name() { return "path"; }
    static void load(const Json& j, TrackPath& v, LoadContext& ctx) {
        codec::loadTrackPath(j, v, ctx);
    }
    static Json dump(const TrackPath& p) { return codec::dumpTrackPath(p); }
};

// A plain name or a loadable content file, loaded while the field is read.
template <>
struct Codec<FileName> : PlainCodec<FileName> {
    static const char* name() { return "file"; }
    static void load(const Json& j, FileName& v, LoadContext& ctx) {
        codec::loadFileName(j, v, ctx);
    }
    static Json dump(const FileName& f) { return f.name; }
};

// Materials are shared by name with the material library.
template <>
struct Codec<MaterialRef> : PlainCodec<MaterialRef> {
    static const char* name() { return "material"; }
    static void load(const Json& j, MaterialRef& v, LoadContext& ctx) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        if (auto m = codec::loadMaterial(j, ctx)) v = std::move(m);
    }
    static Json dump(const MaterialRef& m) { return m ? Json(m->name) : Json(); }
};

template <>
struct Codec<Prefab> : PlainCodec<Prefab> {
    static const char* name() { return "template"; }
    static void load(const Json& j, Prefab& v, LoadContext& ctx) { v = codec::loadPrefab(j, ctx); }
    static Json dump(const Prefab& p) { return codec::dumpPrefab(p); }
};

// A template path whose file is parsed when it is first spawned (see DeferredPrefab).
template <>
struct Codec<DeferredPrefab> : PlainCodec<DeferredPrefab> {
    static const char* name() { return "template"; }
    static void load(const Json& j, DeferredPrefab& v, LoadContext& ctx) {
        v = codec::loadDeferredPrefab(j, ctx);
    }
    static Json dump(const DeferredPrefab& p) { return p ? Json(p.name()) : Json(); }
};

// Sounds are authored as the content path of an Ogg Vorbis file, read when the content loads.
template <>
struct Codec<SoundRef> : PlainCodec<SoundRef> {
    static const char* name() { return "sound"; }
    static void load(const Json& j, SoundRef& v, LoadContext& ctx) { v = codec::loadSound(j, ctx); }
    static Json dump(const SoundRef& s) { return s ? Json(s->name) : Json(); }
};

template <class T>
struct Codec<Asset<T>> : PlainCodec<Asset<T>> {
    static const char* name() { return "asset"; }
    static void load(const Json& j, Asset<T>& v, LoadContext& ctx) {
        v = std::static_pointer_cast<T>(codec::loadAsset(j, Types::record<T>(), ctx));
    }
    static Json dump(const Asset<T>& a) { return codec::dumpAsset(a.get(), Types::record<T>()); }
};

// A data asset path whose file is built when it is first asked for (see DeferredAsset).
template <class T>
struct Codec<DeferredAsset<T>> : PlainCodec<DeferredAsset<T>> {
    static const char* name() { return "asset"; }
    static void load(const Json& j, DeferredAsset<T>& v, LoadContext& ctx) {
        v = DeferredAsset<T>(codec::loadDeferredAsset(j, Types::record<T>(), ctx));
    }
    static Json dump(const DeferredAsset<T>& a) { return a ? Json(a.name()) : Json(); }
};

template <class T>
struct Codec<std::vector<T>> {
    static const char* name() { return "array"; }
    static void load(const Json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) {
            ctx.typeError("an array", j);
            return;
        }
        v.clear();
        v.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            ctx.pushIndex(i);
            Codec<T>::load(j[i], v[i], ctx);
            ctx.popField();
        }
    }
    static Json dump(const std::vector<T>& v) {
        Json a = Json::array();
        for (const T& x : v) a.push_back(Codec<T>::dump(x));
        return a;
    }
    static void copy(const std::vector<T>& from, std::vector<T>& to, CopyContext& ctx) {
        to.resize(from.size());
        for (std::size_t i = 0; i < from.size(); ++i) Codec<T>::copy(from[i], to[i], ctx);
    }
};

template <class T>
struct IsRecord {
    template <class U>
    static auto test(int) -> decltype(U::kTypeName, std::true_type{});
    template <class>
    static std::false_type test(...);
    static constexpr bool value =
        decltype(test<T>(0))::value && !std::is_base_of_v<Component, T> && std::is_class_v<T>;
};

// Plain records nest as JSON objects with their fields by name.
template <class T>
struct Codec<T, std::enable_if_t<IsRecord<T>::value>> {
    static const char* name() { return "record"; }
    static void load(const Json& j, T& v, LoadContext& ctx) {
        if (!j.is_object()) {
            ctx.typeError("an object", j);
            return;
        }
        codec::loadFields(Types::record<T>(), &v, j, ctx);
    }
    static Json dump(const T& v) { return codec::dumpFields(Types::record<T>(), &v); }
    static void copy(const T& from, T& to, CopyContext& ctx) {
        codec::copyFields(Types::record<T>(), &from, &to, ctx);
    }
};

// Nothing here needs T complete until a function body is instantiated (the end of the
// translation unit), so two components may refer to each other.
template <class T>
struct Codec<Ref<T>> {
    template <class U = T>
    static constexpr bool isComponent() {
        return std::is_base_of_v<Component, U>;
    }
    static const char* name() { return "reference"; }
    static bool matches(const Component* c) {
        if constexpr (isComponent())
            return dynamic_cast<const T*>(c) != nullptr;
        else
            return c != nullptr;
    }
    static std::string_view targetName() {
        if constexpr (std::is_same_v<T, Component>)
            return "Component";
        else if constexpr (isComponent())
            return T::kTypeName;
        else if constexpr (std::is_same_v<T, Node>)
            return "Node";
        else
            return "Object";
    }
    static void load(const Json& j, Ref<T>& v, LoadContext& ctx) {
        LoadContext::Target t;
        std::string path;
        if (!codec::loadRef(j, isComponent(), &matches, targetName(), t, path, ctx)) return;
        v = Ref<T>();
        v.localObject = t.object;
        v.localComponent = t.component;
        v.path = std::move(path);
    }
    static Json dump(const Ref<T>& r) {
        if (const T* p = r.get()) {
            if constexpr (isComponent())
                return codec::dumpComponentRef(p);
            else if constexpr (std::is_same_v<T, Node>)
                return codec::dumpObjectRef(&p->object());
            else
                return codec::dumpObjectRef(p);
        }
        return r.path.empty() ? Json() : Json(r.path);
    }
    static void copy(const Ref<T>& from, Ref<T>& to, CopyContext& ctx) {
        if (ctx.resolveIn) {
            if (from.localObject >= 0 || from.path.empty()) return;
            LoadContext::Target t;
            const std::string path = from.path;
            if (ctx.resolveIn->resolve(path, isComponent(), &matches, targetName(), t) &&
                !t.external) {
                to.localObject = t.object;
                to.localComponent = t.component;
                to.path.clear();
            }
            return;
        }
        if (ctx.flatten) {
            to = from;
            if (from.localObject >= 0) to.localObject = from.localObject + ctx.objectOffset;
            return;
        }
        if (from.localObject >= 0) {
            if constexpr (isComponent())
                to = Ref<T>(static_cast<T*>(ctx.component(from.localObject, from.localComponent)));
            else if constexpr (std::is_same_v<T, Node>)
                to = Ref<T>(&ctx.object(from.localObject)->node());
            else
                to = Ref<T>(ctx.object(from.localObject));
            return;
        }
        if (!from.path.empty()) {
            if constexpr (isComponent()) {
                to = Ref<T>(dynamic_cast<T*>(ctx.findComponent(from.path, &matches)));
            } else if constexpr (std::is_same_v<T, Node>) {
                Object* o = ctx.findObject(from.path);
                to = Ref<T>(o ? &o->node() : nullptr);
            } else {
                to = Ref<T>(ctx.findObject(from.path));
            }
            return;
        }
        to = Ref<T>(from.get());
    }
};

template <>
struct Codec<EventHook> {
    static const char* name() { return "hook"; }
    static void load(const Json& j, EventHook& v, LoadContext& ctx) { codec::loadHook(j, v, ctx); }
    static Json dump(const EventHook& h) { return codec::dumpHook(h); }
    static void copy(const EventHook& from, EventHook& to, CopyContext& ctx) {
        codec::copyHook(from, to, ctx);
    }
};

}  // namespace engine
