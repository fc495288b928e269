#pragma once
// The particles of every particle emitter: small spinning cards (paper, money, confetti) thrown
// up from the emitter and falling back under gravity. Purely visual: they run on their own
// random numbers, so a run's game log never depends on what is drawn. Their colour is the
// emitter's times its material's; a material with the keyword "_CONFETTI" gives every particle
// a bright colour of its own. The emitter node's scale scales their speed and size.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/data/Material.h"
#include "engine/scene/Handle.h"

namespace engine {
class ParticleEmitter;
}

namespace engine::gfx {

struct Particle {
    glm::vec3 position{0.f};
    glm::vec3 velocity{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 spinAxis{0.f, 1.f, 0.f};
    float spin = 0.f;  // radians per second
    float age = 0.f, life = 1.f;
    float size = 0.3f;
    glm::vec4 color{1.f};
    std::uint32_t texture = 0;  // GL texture of the emitter's material
};

// Where an emitter is this frame.
struct EmitterPose {
    glm::vec3 position{0.f};
    glm::vec3 up{0.f, 1.f, 0.f};
    float scale = 1.f;
};

class Particles {
public:
    static constexpr std::size_t kMaxParticles = 6000;

    // Spawns for one emitter that is playing this frame (call before step()).
    void emit(const ParticleEmitter& e, const EmitterPose& pose, float dt, std::uint32_t texture);
    // Ages and moves every particle; forgets emitters that were not seen since the last step.
    void step(float dt);
    const std::vector<Particle>& particles() const { return particles_; }
    void clear();

private:
    struct EmitterState {
        Id emitter;
        float carry = 0.f;  // fraction of a particle owed from earlier frames
        bool seen = false;
    };
    float random01();
    EmitterState& stateOf(const ParticleEmitter& e);
    std::vector<Particle> particles_;
    std::vector<EmitterState> emitters_;
    std::uint32_t seed_ = 0x9E3779B9u;
};

}  // namespace engine::gfx
