#pragma once
// A ramp: carries the hero along an authored path, then lets it run on from the path's end.
#include "engine/data/Reflect.h"
#include "engine/data/TrackPath.h"

class rampaTrigger : public engine::Component {
    ENGINE_COMPONENT(rampaTrigger)
public:
    engine::TrackPath myPath;
    float pathMoveSpeed = 10.f;
    float pathFollowSpeed = 10.f;
    bool moveOnMe = false;
    float distance = 0.f;

    void update() override;
    void onTriggerEnter(engine::Object& other) override;

    template <class R>
    static void reflect(R& r) {
        r.field("myPath", &rampaTrigger::myPath)
            .field("pathMoveSpeed", &rampaTrigger::pathMoveSpeed)
            .field("pathFollowSpeed", &rampaTrigger::pathFollowSpeed)
            .field("moveOnMe", &rampaTrigger::moveOnMe)
            .field("distance", &rampaTrigger::distance);
    }

private:
    void FinishRide();
    glm::vec3 PathPoint(float d) const;
};
