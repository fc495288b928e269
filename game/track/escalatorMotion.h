#pragma once
// Carries an escalator's node, with the hero riding on it, along an authored path from the
// escalator's entry to its exit. The path is in the space the node starts in (its parent's).
#include "engine/data/Reflect.h"
#include "engine/data/TrackPath.h"

class escalatorMotion : public engine::Component {
    ENGINE_COMPONENT(escalatorMotion)
public:
    engine::TrackPath myPath;
    float speed = 4.f;
    float distance = 0.f;

    void start() override;
    void update() override;

    template <class R>
    static void reflect(R& r) {
        r.field("myPath", &escalatorMotion::myPath)
            .field("speed", &escalatorMotion::speed)
            .field("distance", &escalatorMotion::distance);
    }

private:
    bool Carrying() const;
    glm::vec3 origin_{0.f};
};
