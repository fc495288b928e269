#pragma once
// Turns the primary pointer into touch events during play: start, a steering value, a drag
// vector for aiming, stop; and keeps a trailing measure of sideways finger motion for the camera.
#include <glm/glm.hpp>

#include "engine/core/Event.h"
#include "engine/data/Reflect.h"

class inputManager : public engine::Component {
    ENGINE_COMPONENT(inputManager)
public:
    static inline engine::Ref<inputManager> Instance;
    engine::Event<float> OnHorTouch;
    engine::Event<> OnStopTouch;
    engine::Event<> OnStartTouch;
    engine::Event<glm::vec2> OnShooterTouch;
    glm::vec2 startPos{0.f};
    glm::vec2 dragPos{0.f};
    glm::vec2 raznica{0.f};
    glm::vec2 floatingStartPos{0.f};
    glm::vec2 floatingRaznica{0.f};
    bool pressed = false;
    float floatingXCoef = 0.f;

    void awake() override;
    void update() override;

    void ResetRaznica();

    template <class R>
    static void reflect(R& r) {
        r.field("startPos", &inputManager::startPos)
            .field("dragPos", &inputManager::dragPos)
            .field("raznica", &inputManager::raznica)
            .field("floatingStartPos", &inputManager::floatingStartPos)
            .field("floatingRaznica", &inputManager::floatingRaznica)
            .field("pressed", &inputManager::pressed)
            .field("floatingXCoef", &inputManager::floatingXCoef)
            .op("ResetRaznica", &inputManager::ResetRaznica);
    }

private:
    void ResetInput();
    void HideShootTutor();
    float SteeringOf(float dragX) const;
};
