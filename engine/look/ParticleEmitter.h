#pragma once
// A particle effect as data for the renderer: while emitting it sprays `rate` particles a second
// in its material and colour.
#include "engine/data/Color.h"
#include "engine/data/Material.h"
#include "engine/data/Reflect.h"

namespace engine {

class ParticleEmitter : public Component {
    ENGINE_COMPONENT(ParticleEmitter)
    static constexpr DrawTag kDrawTag = DrawTag::Particles;

public:
    bool emitting = true;  // effects start playing when they appear
    MaterialRef material;
    float rate = 10.f;  // particles per second
    Color color;

    void play() { emitting = true; }
    void stop() { emitting = false; }
    bool isEmitting() const { return emitting; }

    template <class R>
    static void reflect(R& r) {
        r.field("emitting", &ParticleEmitter::emitting)
            .field("material", &ParticleEmitter::material)
            .field("rate", &ParticleEmitter::rate)
            .field("color", &ParticleEmitter::color)
            .op("play", &ParticleEmitter::play)
            .op("stop", &ParticleEmitter::stop);
    }
};

}  // namespace engine
