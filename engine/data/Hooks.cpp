// Event hooks as authored: [{"target": path, "component": Type, "op": Name, "arg": value}, ...].
#include <limits>

#include "engine/core/Log.h"
#include "engine/data/Reflect.h"

namespace engine::codec {

namespace {
bool objectMatch(const Component* c) {
    return c != nullptr;
}

// The argument must suit the operation's parameter.
bool loadArg(const Json& j, const OpInfo& op, HookCall& call, LoadContext& ctx) {
    switch (op.argKind) {
        case 'v':
            if (!j.is_null()) ctx.error(fmt::format("{} takes no argument", op.name));
            return j.is_null();
        case 'b':
            if (!j.is_boolean()) break;
            call.arg = j.get<bool>();
            return true;
        case 'i': {
            if (!j.is_number_integer()) break;
            long long v = 0;
            if (!loadInt(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v,
                         ctx))
                return false;
            call.arg = static_cast<int>(v);
            return true;
        }
        case 'f':
            if (!j.is_number()) break;
            call.arg = j.get<float>();
            return true;
        case 's':
            if (!j.is_string()) break;
            call.arg = j.get<std::string>();
            return true;
        case 'o': {
            LoadContext::Target t;
            std::string path;
            if (!loadRef(j, false, &objectMatch, "Object", t, path, ctx)) return false;
            call.argObject.localObject = t.object;
            call.argObject.path = std::move(path);
            return true;
        }
        default:
            break;
    }
    static const char* const kinds[] = {"a boolean", "an integer", "a number", "a string"};
    const char* want = op.argKind == 'b'   ? kinds[0]
                       : op.argKind == 'i' ? kinds[1]
                       : op.argKind == 'f' ? kinds[2]
                                           : kinds[3];
    ctx.error(fmt::format("{} takes {} argument", op.name, want));
    return false;
}

bool loadCall(const Json& e, HookCall& call, LoadContext& ctx) {
    if (!e.is_object()) {
        ctx.typeError("a call {target, component, op, arg}", e);
        return false;
    }
    for (auto it = e.begin(); it != e.end(); ++it)
        if (it.key() != "target" && it.key() != "component" && it.key() != "op" &&
            it.key() != "arg") {
            ctx.error(fmt::format("unknown key \"{}\" in a hook call", it.key()));
            return false;
        }
    auto target = e.find("target"), comp = e.find("component"), op = e.find("op");
    if (target == e.end() || comp == e.end() || op == e.end() || !comp->is_string() ||
        !op->is_string()) {
        ctx.error("a hook call needs \"target\", \"component\" and \"op\"");
        return false;
    }
    call.component = comp->get<std::string>();
    call.op = op->get<std::string>();
    const TypeInfo* type = Types::find(call.component);
    if (!type || !type->isComponent) {
        ctx.error(fmt::format("unknown component type {}", call.component));
        return false;
    }
    const OpInfo* info = type->op(call.op);
    if (!info) {
        ctx.error(fmt::format("{} has no operation {}", call.component, call.op));
        return false;
    }
    LoadContext::Target t;
    std::string path;
    if (!loadRef(*target, false, &objectMatch, "Object", t, path, ctx)) return false;
    if (t.object < 0 && !t.external) {
        ctx.error("a hook call needs a target");
        return false;
    }
    if (t.object >= 0 && !ctx.hasComponent(t.object, call.component)) {
        ctx.error(fmt::format("target {} has no {}", target->get<std::string>(), call.component));
        return false;
    }
    call.target.localObject = t.object;
    call.target.path = std::move(path);
    auto arg = e.find("arg");
    return loadArg(arg == e.end() ? Json() : *arg, *info, call, ctx);
}
}  // namespace

void loadHook(const Json& j, EventHook& out, LoadContext& ctx) {
    if (j.is_null()) {
        out.calls.clear();
        return;
    }
    if (!j.is_array()) {
        ctx.typeError("an array of hook calls", j);
        return;
    }
    EventHook h;
    bool ok = true;
    for (std::size_t i = 0; i < j.size(); ++i) {
        ctx.pushIndex(i);
        HookCall call;
        if (loadCall(j[i], call, ctx))
            h.calls.push_back(std::move(call));
        else
            ok = false;
        ctx.popField();
    }
    if (ok) out = std::move(h);
}

Json dumpHook(const EventHook& h) {
    Json a = Json::array();
    for (const HookCall& c : h.calls) {
        Json e = Json::object();
        e["target"] = Codec<Ref<Object>>::dump(c.target);
        e["component"] = c.component;
        e["op"] = c.op;
        const TypeInfo* type = Types::find(c.component);
        const OpInfo* op = type ? type->op(c.op) : nullptr;
        if (op && op->argKind == 'o') {
            e["arg"] = Codec<Ref<Object>>::dump(c.argObject);
        } else {
            std::visit(
                [&e](const auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<V, float>)
                        e["arg"] = dumpFloat(v);
                    else if constexpr (!std::is_same_v<V, std::monostate> &&
                                       !std::is_same_v<V, Object*>)
                        e["arg"] = v;
                },
                c.arg);
        }
        a.push_back(std::move(e));
    }
    return a;
}

void copyHook(const EventHook& from, EventHook& to, CopyContext& ctx) {
    to.calls.resize(from.calls.size());
    for (std::size_t i = 0; i < from.calls.size(); ++i) {
        const HookCall& f = from.calls[i];
        HookCall& t = to.calls[i];
        Codec<Ref<Object>>::copy(f.target, t.target, ctx);
        Codec<Ref<Object>>::copy(f.argObject, t.argObject, ctx);
        t.component = f.component;
        t.op = f.op;
        t.arg = f.arg;
    }
}

}  // namespace engine::codec
