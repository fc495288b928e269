#include "engine/gfx/Particles.h"

#include <algorithm>
#include <cmath>

#include "engine/look/ParticleEmitter.h"

namespace engine::gfx {
namespace {
constexpr float kGravity = 9.8f;

// A bright colour around the colour wheel, h in [0, 1).
glm::vec3 hue(float h) {
    const glm::vec3 k(0.f, 2.f / 3.f, 1.f / 3.f);
    return glm::clamp(glm::abs(glm::fract(glm::vec3(h) + k) * 6.f - 3.f) - 1.f, 0.f, 1.f) * 0.85f +
           0.15f;
}
}  // namespace

float Particles::random01() {
    // xorshift32: cheap, and independent of the game's random sequence.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return static_cast<float>(seed_ >> 8) * (1.f / 16777216.f);
}

Particles::EmitterState& Particles::stateOf(const ParticleEmitter& e) {
    for (auto& s : emitters_)
        if (s.emitter == e.id()) return s;
    emitters_.push_back({e.id(), 0.f, false});
    return emitters_.back();
}

void Particles::emit(const ParticleEmitter& e, const EmitterPose& pose, float dt,
                     std::uint32_t texture) {
    EmitterState& s = stateOf(e);
    s.seen = true;
    s.carry += std::max(e.rate, 0.f) * dt;
    const auto count = static_cast<int>(s.carry);
    s.carry -= static_cast<float>(count);
    const glm::vec4 tint =
        e.color.vec4() * (e.material ? e.material->color.vec4() : glm::vec4(1.f));
    const bool confetti = e.material && e.material->isKeywordEnabled("_CONFETTI");
    glm::vec3 side = std::abs(pose.up.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    side = glm::normalize(glm::cross(pose.up, side));
    const glm::vec3 side2 = glm::cross(pose.up, side);
    for (int i = 0; i < count && particles_.size() < kMaxParticles; ++i) {
        Particle p;
        const float a = random01() * 6.2831853f;
        const float spread = 1.2f + 2.2f * random01();
        p.position = pose.position +
                     (side * std::cos(a) + side2 * std::sin(a)) * (0.15f * pose.scale * random01());
        p.velocity = (pose.up * (4.5f + 3.f * random01()) +
                      (side * std::cos(a) + side2 * std::sin(a)) * spread) *
                     std::max(pose.scale, 0.2f);
        p.rotation =
            glm::angleAxis(random01() * 6.2831853f,
                           glm::normalize(glm::vec3(random01() - 0.5f, 1.f, random01() - 0.5f)));
        p.spinAxis = glm::normalize(
            glm::vec3(random01() - 0.5f, random01() - 0.5f, random01() - 0.5f) + glm::vec3(1e-3f));
        p.spin = 4.f + 8.f * random01();
        p.life = 0.9f + 0.7f * random01();
        p.size = 0.32f * std::max(pose.scale, 0.2f) * (0.75f + 0.5f * random01());
        const float shade = 0.85f + 0.3f * random01();
        p.color = glm::vec4(glm::min(glm::vec3(tint) * shade, glm::vec3(1.f)), tint.a);
        if (confetti) p.color = glm::vec4(hue(random01()), tint.a);
        p.texture = texture;
        particles_.push_back(p);
    }
}

void Particles::step(float dt) {
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) {
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        // Paper flutters: gravity, strong air drag.
        p.velocity.y -= kGravity * dt;
        p.velocity *= std::max(0.f, 1.f - 1.6f * dt);
        p.position += p.velocity * dt;
        p.rotation = glm::normalize(glm::angleAxis(p.spin * dt, p.spinAxis) * p.rotation);
        ++i;
    }
    emitters_.erase(std::remove_if(emitters_.begin(), emitters_.end(),
                                   [](const EmitterState& s) { return !s.seen; }),
                    emitters_.end());
    for (auto& s : emitters_) s.seen = false;
}

void Particles::clear() {
    particles_.clear();
    emitters_.clear();
}

}  // namespace engine::gfx
