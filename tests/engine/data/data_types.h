#pragma once
// Small authored types for the content tests: one component with a field of every kind, a
// target for references and hooks, a coin template's component, a record and a data asset.
#include <string>
#include <vector>

#include "engine/data/Reflect.h"

enum class dtKind { gold, silver, bronze };
ENGINE_ENUM_NAMES(dtKind, "gold", "silver", "bronze")

namespace datatest {

struct dtMoney {
    ENGINE_RECORD(dtMoney)
    dtKind kind = dtKind::gold;
    engine::MaterialRef look;
    static void reflect(engine::Reflector<dtMoney>& r) {
        r.field("kind", &dtMoney::kind).field("look", &dtMoney::look);
    }
};

struct dtSettings {
    ENGINE_RECORD(dtSettings)
    float speed = 0.f;
    engine::Prefab coin;
    std::vector<dtMoney> moneys;
    static void reflect(engine::Reflector<dtSettings>& r) {
        r.field("speed", &dtSettings::speed)
            .field("coin", &dtSettings::coin)
            .field("moneys", &dtSettings::moneys);
    }
};

// A list of courses, each parsed only when it is played.
struct dtCourse {
    ENGINE_RECORD(dtCourse)
    engine::DeferredPrefab track;
    static void reflect(engine::Reflector<dtCourse>& r) { r.field("track", &dtCourse::track); }
};

// Values the code divides by.
struct dtGauge {
    ENGINE_RECORD(dtGauge)
    float height = 0.f;
    int slots = 0;
    static void reflect(engine::Reflector<dtGauge>& r) {
        r.field("height", &dtGauge::height)
            .positive(&dtGauge::height)
            .field("slots", &dtGauge::slots)
            .positive(&dtGauge::slots);
    }
};

class dtTarget : public engine::Component {
    ENGINE_COMPONENT(dtTarget)
public:
    std::string tag;
    std::vector<std::string> calls;
    int awakes = 0;

    void awake() override { ++awakes; }
    void Ping() { calls.push_back("Ping"); }
    void Add(int n) { calls.push_back("Add " + std::to_string(n)); }
    void Say(const std::string& s) { calls.push_back("Say " + s); }
    void SetFlag(bool b) { calls.push_back(b ? "SetFlag true" : "SetFlag false"); }
    void Scale(float f) { calls.push_back("Scale " + std::to_string(f)); }
    void Take(engine::Object* o) {
        calls.push_back("Take " + (o ? o->name() : std::string("null")));
    }

    static void reflect(engine::Reflector<dtTarget>& r) {
        r.field("tag", &dtTarget::tag)
            .op("Ping", &dtTarget::Ping)
            .op("Add", &dtTarget::Add)
            .op("Say", &dtTarget::Say)
            .op("SetFlag", &dtTarget::SetFlag)
            .op("Scale", &dtTarget::Scale)
            .op("Take", &dtTarget::Take);
    }
};

class dtCoin : public engine::Component {
    ENGINE_COMPONENT(dtCoin)
public:
    int value = 0;
    engine::Ref<engine::Object> model;
    engine::Ref<dtTarget> modelTarget;
    engine::Ref<dtTarget> sceneTarget;
    engine::Ref<engine::Node> modelNode;

    // What the copy looked like when it woke.
    bool awoken = false;
    engine::Object* modelAtAwake = nullptr;
    glm::vec3 positionAtAwake{0.f};

    void awake() override {
        awoken = true;
        modelAtAwake = model.get();
        positionAtAwake = node().position();
    }

    static void reflect(engine::Reflector<dtCoin>& r) {
        r.field("value", &dtCoin::value)
            .field("model", &dtCoin::model)
            .field("modelTarget", &dtCoin::modelTarget)
            .field("sceneTarget", &dtCoin::sceneTarget)
            .field("modelNode", &dtCoin::modelNode);
    }
};

class dtHero : public engine::Component {
    ENGINE_COMPONENT(dtHero)
public:
    int count = 0;
    float speed = 0.f;
    bool alive = false;
    std::string label;
    dtKind kind = dtKind::gold;
    glm::vec3 offset{0.f};
    glm::quat turn{1.f, 0.f, 0.f, 0.f};
    engine::Color tint;
    engine::Curve ease;
    engine::TrackPath route;
    engine::MaterialRef look;
    engine::Ref<engine::Object> buddy;
    engine::Ref<dtTarget> buddyTarget;
    engine::Prefab coinPrefab;
    engine::Asset<dtSettings> settings;
    std::vector<dtMoney> bag;
    std::vector<int> numbers;
    engine::EventHook onWin;

    static void reflect(engine::Reflector<dtHero>& r) {
        r.field("count", &dtHero::count)
            .field("speed", &dtHero::speed)
            .field("alive", &dtHero::alive)
            .field("label", &dtHero::label)
            .field("kind", &dtHero::kind)
            .field("offset", &dtHero::offset)
            .field("turn", &dtHero::turn)
            .field("tint", &dtHero::tint)
            .field("ease", &dtHero::ease)
            .field("route", &dtHero::route)
            .field("look", &dtHero::look)
            .field("buddy", &dtHero::buddy)
            .field("buddyTarget", &dtHero::buddyTarget)
            .field("coinPrefab", &dtHero::coinPrefab)
            .field("settings", &dtHero::settings)
            .field("bag", &dtHero::bag)
            .field("numbers", &dtHero::numbers)
            .field("onWin", &dtHero::onWin);
    }
};

inline void registerTestTypes() {
    engine::Types::component<dtTarget>();
    engine::Types::component<dtCoin>();
    engine::Types::component<dtHero>();
    engine::Types::record<dtMoney>();
    engine::Types::record<dtSettings>();
    engine::Types::record<dtGauge>();
    engine::Types::record<dtCourse>();
}

inline std::string fixture(const std::string& name) {
    // Built by appending: gcc 12 at -O3 warns falsely on a chain of string temporaries here.
    std::string path = STACKRUN_SOURCE_DIR "/tests/engine/data/fixtures/";
    path += name;
    return path;
}

}  // namespace datatest
