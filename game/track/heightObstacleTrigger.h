#pragma once
// A low bar: cuts off every banknote above its lower edge, and fades out once the camera has
// passed it.
#include "engine/data/Material.h"
#include "engine/data/Reflect.h"

class heightObstacleTrigger : public engine::Component {
    ENGINE_COMPONENT(heightObstacleTrigger)
public:
    engine::Ref<engine::Node> _parent;
    engine::Ref<engine::Node> _model;
    int myHeightCount = 0;
    bool alreadyTransparent = false;

    void start() override;
    void update() override;
    void onTriggerEnter(engine::Object& other) override;
    void onTriggerExit(engine::Object& other) override;

    template <class R>
    static void reflect(R& r) {
        r.field("_parent", &heightObstacleTrigger::_parent)
            .field("_model", &heightObstacleTrigger::_model)
            .field("myHeightCount", &heightObstacleTrigger::myHeightCount)
            .field("alreadyTransparent", &heightObstacleTrigger::alreadyTransparent);
    }

private:
    void PrepareTransparent();
    void MakeTransparent();
    static void Transparent(engine::Material& m);
    engine::Routine Fade(float time);

    // The faded look, made when the bar starts from the material its model had then.
    engine::MaterialRef transparent_;
    engine::MaterialRef transparentOf_;
    std::uint32_t transparentOfRevision_ = 0;
};
