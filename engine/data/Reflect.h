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
//       static void reflect(engine::Reflector<arkaMain>& r) {
//           r.field("influenceAmout", &arkaMain::influenceAmout)
//            .field("_hero", &arkaMain::_hero)
//            .op("GetPlayerInTrigger", &arkaMain::GetPlayerInTrigger);
//       }
//   };
//
// The same declaration serves loading from JSON, copying templates and dumping a live scene.
// Types are registered once at start-up with Types::component<T>() / Types::record<T>().
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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

// ---- Enumerations: names by value, authored by name or by number --------------------------
template <class E>
struct EnumNames;  // specialise: static constexpr std::array<std::string_view, N> names{...};

#define ENGINE_ENUM_NAMES(E, ...)                                                      \
    template <>                                                                        \
    struct engine::EnumNames<E> {                                                     \
        static constexpr std::array names = {__VA_ARGS__};                             \
    };

// ---- Field codecs: how one C++ type is read, written, copied and remapped ----------------
struct FieldCodec {
    const char* typeName;
    void (*load)(const Json& j, void* field, LoadContext& ctx);
    Json (*dump)(const void* field);
    void (*copy)(const void* from, void* to, CopyContext& ctx);
};

template <class T, class = void>
struct Codec;  // specialised per field type in Codecs.h

template <class T>
const FieldCodec& codecOf();

struct FieldInfo {
    std::string name;
    const FieldCodec* codec;
    void* (*address)(void* owner);
};

// ---- Operations callable from event hooks ----------------------------------------------
using OpArg = std::variant<std::monostate, bool, int, float, std::string, Object*>;

struct OpInfo {
    std::string name;
    int arity;  // 0 or 1
    char argKind;  // 'v' none, 'b', 'i', 'f', 's', 'o'
    std::function<void(void* self, const OpArg& arg)> call;
};

struct TypeInfo {
    std::string name;
    bool isComponent = false;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::function<std::unique_ptr<Component>()> create;  // components
    ComponentTraits traits;
    std::function<void*()> createRecord;                  // records
    std::function<void(void*)> destroyRecord;
    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
};

template <class T>
class Reflector {
public:
    explicit Reflector(TypeInfo& info) : info_(info) {}
    template <class F>
    Reflector& field(const char* name, F T::*member);
    Reflector& op(const char* name, void (T::*fn)());
    Reflector& op(const char* name, void (T::*fn)(bool));
    Reflector& op(const char* name, void (T::*fn)(int));
    Reflector& op(const char* name, void (T::*fn)(float));
    Reflector& op(const char* name, void (T::*fn)(std::string));

private:
    TypeInfo& info_;
};

class Types {
public:
    template <class T>
    static const TypeInfo& component();
    template <class T>
    static const TypeInfo& record();
    static const TypeInfo* find(std::string_view name);
    template <class T>
    static const TypeInfo& of();
    static const std::vector<const TypeInfo*>& all();

private:
    static TypeInfo& slot(std::string_view name);
};

// ---- References to scene objects and components ------------------------------------------
// Authored as a path ("hero/model") or "path#Component". In a template, a path that names an
// object of the template points into each copy; any other path points into the scene.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* p) : h_(p) {}  // NOLINT
    T* get() const { return h_.get(); }
    T* operator->() const { return h_.get(); }
    T& operator*() const { return *h_.get(); }
    explicit operator bool() const { return h_.get() != nullptr; }
    bool operator==(const Ref& o) const { return h_ == o.h_; }
    Handle<T> handle() const { return h_; }

    // Loader bookkeeping: a template-local target (object index, component index).
    int localObject = -1;
    int localComponent = -1;
    std::string path;  // as authored, for dumps and late resolution

private:
    Handle<T> h_;
};

// ---- Object templates ----------------------------------------------------------------------
class Template;
// A loaded object template; spawning copies its parsed form, never JSON text.
class Prefab {
public:
    Prefab() = default;
    explicit Prefab(std::shared_ptr<const Template> t) : t_(std::move(t)) {}
    explicit operator bool() const { return t_ != nullptr; }
    const Template* get() const { return t_.get(); }
    const std::string& name() const;
    // A copy in the scene (under parent when given), awake before this returns.
    Object& spawn(Node* parent = nullptr) const;
    Object& spawn(const glm::vec3& position, const glm::quat& rotation, Node* parent = nullptr) const;

private:
    std::shared_ptr<const Template> t_;
};

// ---- Data assets: loaded once, shared by all that reference them ----------------------
template <class T>
using Asset = std::shared_ptr<T>;

// ---- Event hooks: an ordered list of calls set in authored data -----------------------
struct HookCall {
    Ref<Object> target;
    std::string component;
    std::string op;
    OpArg arg;
};

class EventHook {
public:
    std::vector<HookCall> calls;
    void invoke() const;  // in order; a call whose target is gone is skipped with a warning
    bool empty() const { return calls.empty(); }
};

// Delayed call of an operation by name, on game time; dropped if the component is gone.
void invokeLater(Component& c, std::string_view op, float delay);
// Calls an operation by name now; false (and a warning) when there is no such operation.
bool invokeOp(Component& c, std::string_view op, const OpArg& arg = {});

}  // namespace engine
