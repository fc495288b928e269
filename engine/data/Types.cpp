#include <cstdlib>
#include <map>

#include "engine/core/Log.h"
#include "engine/data/Reflect.h"
#include "engine/scene/SceneContext.h"
#include "engine/tween/Tweens.h"

namespace engine {

namespace {
struct Registry {
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName;
    std::vector<const TypeInfo*> ordered;
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
    for (const auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

TypeInfo& Types::slot(std::string_view name) {
    auto& r = registry();
    // Two C++ types under one name would share one description and be built as each other.
    if (r.byName.count(name)) {
        logError(fmt::format("two authored types are named {}", name));
        std::abort();
    }
    auto info = std::make_unique<TypeInfo>();
    info->name = std::string(name);
    TypeInfo& ref = *info;
    r.byName.emplace(ref.name, std::move(info));
    r.ordered.push_back(&ref);
    return ref;
}

const TypeInfo* Types::find(std::string_view name) {
    auto& r = registry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second.get();
}

const std::vector<const TypeInfo*>& Types::all() {
    return registry().ordered;
}

namespace {
bool callOp(Component& c, const TypeInfo* type, std::string_view op, const OpArg& arg) {
    const OpInfo* o = type ? type->op(op) : nullptr;
    if (!o) {
        logWarning(fmt::format("no operation {}.{}", c.typeName(), op));
        return false;
    }
    o->call(type->self(&c), arg);
    return true;
}
}  // namespace

bool invokeOp(Component& c, std::string_view op, const OpArg& arg) {
    return callOp(c, Types::find(c.typeName()), op, arg);
}

void invokeLater(Component& c, std::string_view op, float delay) {
    Handle<Component> h(&c);
    const TypeInfo* type = Types::find(c.typeName());
    const OpInfo* o = type ? type->op(op) : nullptr;
    if (!o) {
        logWarning(fmt::format("no operation {}.{}", c.typeName(), op));
        return;
    }
    tweens().delayedCall(
        delay,
        [h, type, o] {
            if (Component* p = h.get()) o->call(type->self(p), OpArg{});
        },
        false, &c.object());
}

void EventHook::invoke() const {
    for (const HookCall& call : calls) {
        Object* target = call.target.get();
        if (!target) {
            logWarning(fmt::format("event hook: target of {}.{} is gone", call.component, call.op));
            continue;
        }
        Component* c = target->getByTypeName(call.component);
        if (!c) {
            logWarning(fmt::format("event hook: {} has no {}", target->name(), call.component));
            continue;
        }
        const TypeInfo* type = Types::find(call.component);
        const OpInfo* o = type ? type->op(call.op) : nullptr;
        if (o && o->argKind == 'o')
            callOp(*c, type, call.op, OpArg(call.argObject.get()));
        else
            callOp(*c, type, call.op, call.arg);
    }
}

}  // namespace engine
