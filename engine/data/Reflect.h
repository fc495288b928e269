#pragma once
// One declaration per authored type. A component or record lists its authored fields (by the
// names used in content files) and the operations event hooks may call:
//
//   class arkaMain : public engine::Component {
//       ENGINE_COMPONENT(arkaMain)
//   public:
//       int influenceAmout = 0;
//       engine::Ref<hero> _hero;
//       void GetPlayerInTrigger();
//       // A template (R is engine::Reflector<arkaMain>), so only the file that registers the
//       // type pays for compiling the declaration.
//       template <class R>
//       static void reflect(R& r) {
//           r.field("influenceAmout", &arkaMain::influenceAmout)
//            .field("_hero", &arkaMain::_hero)
//            .op("GetPlayerInTrigger", &arkaMain::GetPlayerInTrigger);
//       }
//   };
//
// A plain record or data asset does the same with ENGINE_RECORD(T) in place of ENGINE_COMPONENT.
// Enumerations name their values once, at global scope: ENGINE_ENUM_NAMES(E, "a", "b", ...).
//
// The same declaration serves loading from JSON, copying templates and dumping a live scene.
// Types are registered once at start-up with Types::component<T>() / Types::record<T>().
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Object.h"

namespace engine {

using Json = nlohmann::ordered_json;

class LoadContext;  // reports errors with file, object path and field; resolves references
class CopyContext;  // maps template-local objects to their copies

// Declares a record's (or data asset's) type name as written in content files.
#define ENGINE_RECORD(T) \
public:                  \
    static constexpr std::string_view kTypeName = #T;

// ---- Enumerations: names by value, authored by name or by number --------------------------
template <class E>
struct EnumNames;  // specialise: static constexpr std::array names{"a", "b", ...};

// Use at global scope (outside any namespace), after the enumeration is declared.
#define ENGINE_ENUM_NAMES(E, ...)                          \
    template <>                                            \
    struct engine::EnumNames<E> {                          \
        static constexpr std::array names = {__VA_ARGS__}; \
    };

// ---- Field codecs: how one C++ type is read, written, copied and remapped ----------------
struct FieldCodec {
    const char* typeName;
    void (*load)(const Json& j, void* field, LoadContext& ctx);
    Json (*dump)(const void* field);
    void (*copy)(const void* from, void* to, CopyContext& ctx);
    // A value copied as its bytes (numbers, vectors, enumerations): its size; 0 for the others.
    std::size_t plainBytes = 0;
};

template <class T, class = void>
struct Codec;  // specialised per field type in Codecs.h

template <class T>
const FieldCodec& codecOf();

// Fields and operations keep their member pointer as bytes, beside a plain function that knows
// its type: registering a type then makes no callable object per field (a browser compiles each
// function on its first call, and a few thousand of them were a good part of the start). Every
// data member pointer has one size, and so has every member function pointer.
using MemberBytes = std::array<unsigned char, sizeof(int Component::*)>;
using MethodBytes = std::array<unsigned char, sizeof(void (Component::*)())>;

template <class M, std::size_t N>
M memberFrom(const std::array<unsigned char, N>& bytes) {
    static_assert(sizeof(M) == N && std::is_trivially_copyable_v<M>);
    M m;
    std::memcpy(&m, bytes.data(), sizeof m);
    return m;
}

template <class M, std::size_t N>
void memberTo(std::array<unsigned char, N>& bytes, M m) {
    static_assert(sizeof(M) == N && std::is_trivially_copyable_v<M>);
    std::memcpy(bytes.data(), &m, sizeof m);
}

struct FieldInfo {
    std::string name;
    const FieldCodec* codec;
    // The field in `owner` (the owner as its own type, see TypeInfo::self).
    void* address(void* owner) const { return access(owner, member); }
    void* (*access)(void* owner, const MemberBytes& member) = nullptr;
    MemberBytes member{};
    // Set by Reflector::positive(): a number the code divides by, which must be above 0 once
    // loaded (a missing value, left at 0, is an error too).
    std::function<bool(void* owner)> abovezero;
};

// ---- Operations callable from event hooks ----------------------------------------------
using OpArg = std::variant<std::monostate, bool, int, float, std::string, Object*>;

struct OpInfo {
    std::string name;
    int arity;     // 0 or 1
    char argKind;  // 'v' none, 'b', 'i', 'f', 's', 'o'
    void call(void* self, const OpArg& arg) const { invoke(self, arg, method); }
    void (*invoke)(void* self, const OpArg& arg, const MethodBytes& method) = nullptr;
    MethodBytes method{};
};

class Template;

struct TypeInfo {
    std::string name;
    bool isComponent = false;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::unique_ptr<Component> (*create)() = nullptr;  // components
    ComponentTraits traits;
    void* (*self)(Component* c) = nullptr;  // the component as its own type, for field addresses
    // A pool keeping a component's memory between uses: ends its life, leaving the memory;
    // builds a new one of the type in that memory.
    void* (*destroyAt)(Component* c) = nullptr;
    Component* (*constructAt)(void* memory) = nullptr;
    void* (*createRecord)() = nullptr;  // records
    void (*destroyRecord)(void*) = nullptr;
    std::shared_ptr<void> (*makeShared)() = nullptr;  // records, as data assets
    // A data asset's checks across its fields (a record's `problems()`), once they are loaded.
    std::vector<std::string> (*problems)(const void* record) = nullptr;
    // A component's checks against the rest of the template it is authored in (a component's
    // static `problemsIn(template, object index, proto)`), once the whole template has loaded.
    std::vector<std::string> (*templateProblems)(const Template& t, int object,
                                                 const Component& c) = nullptr;
    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;

    // How codec::copyFields copies a value of the type, worked out at its first copy: plain
    // fields by their bytes (neighbours in one step), the others through their codec, in the
    // order of the fields.
    struct CopyStep {
        std::size_t offset;
        std::size_t bytes;  // 0: through the codec
        const FieldCodec* codec;
    };
    mutable std::vector<CopyStep> copySteps;
    mutable bool copyPlanned = false;
};

template <class T>
class Reflector {
public:
    explicit Reflector(TypeInfo& info) : info_(info) {}
    template <class F>
    Reflector& field(const char* name, F T::*member);
    // A field T has from a base class it derives from (a member pointer names the class that
    // declares the member, so the one above does not take it).
    template <class F, class B>
    Reflector& field(const char* name, F B::*member);
    // The field just declared must be above 0 (see FieldInfo::abovezero).
    template <class F>
    Reflector& positive(F T::*member);
    template <class R>
    Reflector& op(const char* name, R (T::*fn)());
    template <class R>
    Reflector& op(const char* name, R (T::*fn)(bool));
    template <class R>
    Reflector& op(const char* name, R (T::*fn)(int));
    template <class R>
    Reflector& op(const char* name, R (T::*fn)(float));
    template <class R>
    Reflector& op(const char* name, R (T::*fn)(std::string));
    template <class R>
    Reflector& op(const char* name, R (T::*fn)(const std::string&));
    template <class R>
    Reflector& op(const char* name, R (T::*fn)(Object*));
    // An operation T has from a base class, with one of the arguments above.
    template <class R, class B, class... A>
    Reflector& op(const char* name, R (B::*fn)(A...));

private:
    using Invoke = void (*)(void* self, const OpArg& arg, const MethodBytes& method);
    template <class Fn>
    Reflector& addOp(const char* name, char kind, Fn fn, Invoke invoke);
    TypeInfo& info_;
};

class Types {
public:
    // Registers on first call (idempotent); later calls return the same description.
    template <class T>
    static const TypeInfo& component();
    // For a type whose header cannot hold reflect(): the declaration given from outside.
    template <class T>
    static const TypeInfo& component(void (*reflect)(Reflector<T>&));
    template <class T>
    static const TypeInfo& record();
    static const TypeInfo* find(std::string_view name);
    // The description of a registered C++ type (registers records and components on demand).
    template <class T>
    static const TypeInfo& of();
    static const std::vector<const TypeInfo*>& all();

private:
    template <class T>
    static TypeInfo*& cached() {
        static TypeInfo* p = nullptr;
        return p;
    }
    static TypeInfo& slot(std::string_view name);
};

// ---- References to scene objects, nodes and components --------------------------------------
// Authored as a path ("hero/model") or "path#Component". In a template, a path that names an
// object of the template points into each copy; any other path points into the scene.
template <class T>
struct RefTarget {  // what a Ref<T> holds a handle to
    using Held = T;
    static T* from(Held* h) { return h; }
    static Held* to(T* p) { return p; }
};
template <>
struct RefTarget<Node> {  // nodes live inside their objects
    using Held = Object;
    static Node* from(Object* o) { return o ? &o->node() : nullptr; }
    static Object* to(Node* n) { return n ? &n->object() : nullptr; }
};

template <class T>
class Ref {
public:
    using Held = typename RefTarget<T>::Held;
    Ref() = default;
    Ref(std::nullptr_t) {}                   // NOLINT
    Ref(T* p) : h_(RefTarget<T>::to(p)) {}   // NOLINT
    Ref(T& p) : h_(RefTarget<T>::to(&p)) {}  // NOLINT
    T* get() const { return RefTarget<T>::from(h_.get()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return h_.get() != nullptr; }
    bool operator==(const Ref& o) const { return h_ == o.h_; }
    bool operator==(const T* p) const { return get() == p; }
    Handle<Held> handle() const { return h_; }
    void reset() { *this = Ref(); }

    // Loader bookkeeping: a template-local target (object index, component index), or the
    // authored path of a target outside the template (resolved when a copy is spawned).
    int localObject = -1;
    int localComponent = -1;
    std::string path;

private:
    Handle<Held> h_;
};

// ---- Object templates ----------------------------------------------------------------------
class Template;
// A loaded object template; spawning copies its parsed form, never JSON text.
class Prefab {
public:
    Prefab() = default;
    explicit Prefab(std::shared_ptr<const Template> t) : t_(std::move(t)) {}
    explicit operator bool() const { return t_ != nullptr; }
    bool operator==(const Prefab& o) const { return t_ == o.t_; }
    const Template* get() const { return t_.get(); }
    const std::string& name() const;  // the content path, "templates/banknote.json"
    // A copy in the current world's scene (under parent when given), awake before this returns.
    Object& spawn(Node* parent = nullptr) const;
    // The root at this world pose.
    Object& spawn(const glm::vec3& position, const glm::quat& rotation,
                  Node* parent = nullptr) const;
    // The same copy, from the scene's pool of this template (TemplatePool): a copy the scene
    // deletes goes back there and is handed out again as new, so taking one while copies wait
    // allocates nothing. For what a level spawns and spends by the hundred.
    Object& take(Node* parent = nullptr) const;
    Object& take(const glm::vec3& position, const glm::quat& rotation,
                 Node* parent = nullptr) const;
    // Makes copies now, until `spare` wait in the pool; how many wait; how many the pool has
    // made and keeps (waiting or in use).
    void reserve(std::size_t spare) const;
    std::size_t spare() const;
    std::size_t pooled() const;

private:
    std::shared_ptr<const Template> t_;
};

// An object template parsed the first time it is asked for, not when the content that names it
// loads: a level list names every level, and only the one played needs its objects. Loading the
// reference checks that the file is there and is a template; load() parses it (once, shared with
// every other user of that file), with every error it has, file, object and field named.
class Content;
class DeferredPrefab {
public:
    DeferredPrefab() = default;
    DeferredPrefab(std::weak_ptr<Content> content, std::string path);
    DeferredPrefab(Prefab loaded);  // NOLINT: one parsed already, as code and tests make them
    explicit operator bool() const { return s_ != nullptr; }
    bool operator==(const DeferredPrefab& o) const { return s_ == o.s_; }
    const std::string& name() const;  // the content path, "templates/levels/level1.json"
    // The parsed template; empty, with the errors added, when it does not load or the content it
    // came from is gone. Nothing of a broken template is ever spawned.
    Prefab load(std::vector<std::string>* errors = nullptr) const;

private:
    struct Source {
        std::weak_ptr<Content> content;
        std::string path;
        Prefab loaded;
    };
    std::shared_ptr<const Source> s_;
};

// ---- Data assets: loaded once, shared by all that reference them ----------------------
template <class T>
using Asset = std::shared_ptr<T>;

// A data asset named now and built the first time it is asked for: a level list names every
// level's data, and only the level played needs it. Loading the reference checks the path and
// that the file is there; load() builds the asset (once, shared with every other user of that
// file), or gives null with every error it has, file, object and field named. --validate builds
// it at once, so a broken file or one of the wrong type is an error of the field that names it.
struct TypeInfo;
class DeferredAssetRef {
public:
    DeferredAssetRef() = default;
    DeferredAssetRef(std::weak_ptr<Content> content, std::string path);
    static DeferredAssetRef loaded(std::shared_ptr<void> asset);  // one built already
    explicit operator bool() const { return s_ != nullptr; }
    const std::string& name() const;  // the content path, "data/levels/level1.json"
    std::shared_ptr<void> loadAs(const TypeInfo& type, std::vector<std::string>* errors) const;

private:
    struct Source {
        std::weak_ptr<Content> content;
        std::string path;
        mutable std::shared_ptr<void> built;
    };
    std::shared_ptr<const Source> s_;
};

template <class T>
class DeferredAsset : public DeferredAssetRef {
public:
    DeferredAsset() = default;
    explicit DeferredAsset(DeferredAssetRef r) : DeferredAssetRef(std::move(r)) {}
    DeferredAsset(Asset<T> built)  // NOLINT: one built already, as code and tests make them
        : DeferredAssetRef(built ? DeferredAssetRef::loaded(std::move(built))
                                 : DeferredAssetRef()) {}
    Asset<T> load(std::vector<std::string>* errors = nullptr) const;
};

// ---- Event hooks: an ordered list of calls set in authored data -----------------------
struct HookCall {
    Ref<Object> target;
    std::string component;
    std::string op;
    OpArg arg;
    Ref<Object> argObject;  // the argument of an operation taking an object
};

class EventHook {
public:
    std::vector<HookCall> calls;
    void invoke() const;  // in order; a call whose target is gone is skipped with a warning
    bool empty() const { return calls.empty(); }
    void clear() { calls.clear(); }
};

// Delayed call of an operation by name, on game time; dropped if the component is gone.
void invokeLater(Component& c, std::string_view op, float delay);
// Calls an operation by name now; false (and a warning) when there is no such operation.
bool invokeOp(Component& c, std::string_view op, const OpArg& arg = {});

// ---- Definitions -----------------------------------------------------------------------------

template <class T>
template <class F>
Reflector<T>& Reflector<T>::field(const char* name, F T::*member) {
    FieldInfo f;
    f.name = name;
    f.codec = &codecOf<F>();
    memberTo(f.member, member);
    f.access = [](void* owner, const MemberBytes& m) -> void* {
        return &(static_cast<T*>(owner)->*memberFrom<F T::*>(m));
    };
    info_.fields.push_back(std::move(f));
    return *this;
}

template <class T>
template <class F, class B>
Reflector<T>& Reflector<T>::field(const char* name, F B::*member) {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>,
                  "Reflector<T>::field: the member must be T's or a base class's of T");
    return field(name, static_cast<F T::*>(member));
}

template <class T>
template <class F>
Reflector<T>& Reflector<T>::positive(F T::*member) {
    static_assert(std::is_arithmetic_v<F>, "only numbers can be required above 0");
    info_.fields.back().abovezero = [member](void* owner) {
        return static_cast<T*>(owner)->*member > F{0};
    };
    return *this;
}

template <class T>
template <class Fn>
Reflector<T>& Reflector<T>::addOp(const char* name, char kind, Fn fn, Invoke invoke) {
    OpInfo o;
    o.name = name;
    o.arity = kind == 'v' ? 0 : 1;
    o.argKind = kind;
    memberTo(o.method, fn);
    o.invoke = invoke;
    info_.ops.push_back(std::move(o));
    return *this;
}

// The argument of an operation's call, or the type's zero when the hook gave another kind.
template <class A>
const A& opArgOr(const OpArg& a, const A& none) {
    return std::holds_alternative<A>(a) ? std::get<A>(a) : none;
}

template <class T>
template <class R>
Reflector<T>& Reflector<T>::op(const char* name, R (T::*fn)()) {
    return addOp(name, 'v', fn, [](void* s, const OpArg&, const MethodBytes& m) {
        (static_cast<T*>(s)->*memberFrom<R (T::*)()>(m))();
    });
}
template <class T>
template <class R>
Reflector<T>& Reflector<T>::op(const char* name, R (T::*fn)(bool)) {
    return addOp(name, 'b', fn, [](void* s, const OpArg& a, const MethodBytes& m) {
        (static_cast<T*>(s)->*memberFrom<R (T::*)(bool)>(m))(opArgOr(a, false));
    });
}
template <class T>
template <class R>
Reflector<T>& Reflector<T>::op(const char* name, R (T::*fn)(int)) {
    return addOp(name, 'i', fn, [](void* s, const OpArg& a, const MethodBytes& m) {
        (static_cast<T*>(s)->*memberFrom<R (T::*)(int)>(m))(opArgOr(a, 0));
    });
}
template <class T>
template <class R>
Reflector<T>& Reflector<T>::op(const char* name, R (T::*fn)(float)) {
    return addOp(name, 'f', fn, [](void* s, const OpArg& a, const MethodBytes& m) {
        (static_cast<T*>(s)->*memberFrom<R (T::*)(float)>(m))(opArgOr(a, 0.f));
    });
}
template <class T>
template <class R>
Reflector<T>& Reflector<T>::op(const char* name, R (T::*fn)(std::string)) {
    return addOp(name, 's', fn, [](void* s, const OpArg& a, const MethodBytes& m) {
        static const std::string none;
        (static_cast<T*>(s)->*memberFrom<R (T::*)(std::string)>(m))(opArgOr(a, none));
    });
}
template <class T>
template <class R>
Reflector<T>& Reflector<T>::op(const char* name, R (T::*fn)(const std::string&)) {
    return addOp(name, 's', fn, [](void* s, const OpArg& a, const MethodBytes& m) {
        static const std::string none;
        (static_cast<T*>(s)->*memberFrom<R (T::*)(const std::string&)>(m))(opArgOr(a, none));
    });
}
template <class T>
template <class R>
Reflector<T>& Reflector<T>::op(const char* name, R (T::*fn)(Object*)) {
    return addOp(name, 'o', fn, [](void* s, const OpArg& a, const MethodBytes& m) {
        (static_cast<T*>(s)->*memberFrom<R (T::*)(Object*)>(m))(opArgOr<Object*>(a, nullptr));
    });
}

template <class T>
template <class R, class B, class... A>
Reflector<T>& Reflector<T>::op(const char* name, R (B::*fn)(A...)) {
    // T's own operations of the kinds a hook can call take the overloads above; what reaches
    // this one is a base class's operation, or an argument a hook cannot give.
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>,
                  "Reflector<T>::op: the operation must be T's or a base class's of T, and take "
                  "nothing, a bool, an int, a float, a string or an Object*");
    return op(name, static_cast<R (T::*)(A...)>(fn));
}

// Whether T declares or inherits a member named `reflect`, whatever its access: in a class
// deriving from T and from a probe that has one, the name is then ambiguous.
namespace reflectDetail {
struct Probe {
    static void reflect(int);
};
template <class T>
struct Lookup : T, Probe {};
template <class T>
concept probeOnly = requires {
    Lookup<T>::reflect(0);
};
}  // namespace reflectDetail
template <class T>
inline constexpr bool declaresReflect = !reflectDetail::probeOnly<T>;

template <class T>
const TypeInfo& Types::component() {
    // A reflect the registration cannot reach would register the type with no fields, and every
    // authored field would then be reported unknown.
    static_assert(
        !declaresReflect<T> || requires(Reflector<T> & r) { T::reflect(r); },
        "Types::component<T>: T::reflect must be public");
    if constexpr (requires(Reflector<T> & r) { T::reflect(r); })
        return component<T>(&T::reflect);
    else
        return component<T>(nullptr);
}

template <class T>
const TypeInfo& Types::component(void (*reflect)(Reflector<T>&)) {
    static_assert(std::is_base_of_v<Component, T>, "Types::component<T>: T must be a Component");
    TypeInfo*& c = cached<T>();
    if (c) return *c;
    TypeInfo& info = slot(T::kTypeName);
    c = &info;
    info.isComponent = true;
    info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    info.traits = traitsOf<T>();
    info.self = [](Component* comp) -> void* { return static_cast<T*>(comp); };
    if constexpr (requires(const Template& t, const T& p) { T::problemsIn(t, 0, p); })
        info.templateProblems = [](const Template& t, int o, const Component& p) {
            return T::problemsIn(t, o, static_cast<const T&>(p));
        };
    info.destroyAt = [](Component* comp) -> void* {
        T* t = static_cast<T*>(comp);
        t->T::~T();
        return t;
    };
    info.constructAt = [](void* memory) -> Component* { return ::new (memory) T(); };
    Reflector<T> r(info);
    if (reflect) reflect(r);
    return info;
}

template <class T>
const TypeInfo& Types::record() {
    static_assert(!std::is_base_of_v<Component, T>, "Types::record<T>: use component<T>()");
    TypeInfo*& c = cached<T>();
    if (c) return *c;
    TypeInfo& info = slot(T::kTypeName);
    c = &info;
    info.createRecord = []() -> void* { return new T(); };
    info.destroyRecord = [](void* p) { delete static_cast<T*>(p); };
    info.makeShared = [] { return std::shared_ptr<void>(std::make_shared<T>()); };
    if constexpr (requires(const T& t) { t.problems(); })
        info.problems = [](const void* p) { return static_cast<const T*>(p)->problems(); };
    static_assert(
        !declaresReflect<T> || requires(Reflector<T> & rr) { T::reflect(rr); },
        "Types::record<T>: T::reflect must be public");
    Reflector<T> r(info);
    if constexpr (requires(Reflector<T> & rr) { T::reflect(rr); }) T::reflect(r);
    return info;
}

template <class T>
const TypeInfo& Types::of() {
    if constexpr (std::is_base_of_v<Component, T>)
        return component<T>();
    else
        return record<T>();
}

template <class T>
Asset<T> DeferredAsset<T>::load(std::vector<std::string>* errors) const {
    return std::static_pointer_cast<T>(loadAs(Types::record<T>(), errors));
}

}  // namespace engine

#include "engine/data/Codecs.h"
