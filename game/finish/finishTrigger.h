#pragma once
// The finish line: celebrates and straightens the stack when the hero crosses it, and starts the
// level's finish sequence when the hero leaves it.
#include "engine/data/Reflect.h"
#include "game/flow/levelPrefab.h"

class finishTrigger : public engine::Component {
    ENGINE_COMPONENT(finishTrigger)
public:
    engine::Ref<engine::Object> confetiObj;
    levelPrefab::FinishType _finishType = levelPrefab::FinishType::shop;

    void onTriggerEnter(engine::Object& other) override;
    void onTriggerExit(engine::Object& other) override;

    template <class R>
    static void reflect(R& r) {
        r.field("confetiObj", &finishTrigger::confetiObj)
            .field("_finishType", &finishTrigger::_finishType);
    }

private:
    void PrepareBarFinish();
    void StartShop();
    void StartShootingRange();
};
