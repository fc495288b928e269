#pragma once
// The hero's world with every currency package, the track's effect templates and helpers that
// place track objects and move the hero's body in and out of their volumes.
#include <string>
#include <vector>

#include "support/HeroFixture.h"

struct TrackFixture : HeroFixture {
    std::vector<engine::MaterialRef> cash;  // by currency

    TrackFixture() {
        settings->buffEffectPrefab = content.prefab("templates/effects/buffEffect.json");
        settings->buff2EffectPrefab = content.prefab("templates/effects/buff2Effect.json");
        level->myMoneys.clear();
        const char* names[] = {"dollar", "euro", "pound", "ruble", "yuan"};
        for (int i = 0; i < 5; ++i) {
            auto mat = std::make_shared<engine::Material>();
            mat->name = std::string("cash_") + names[i];
            auto particle = std::make_shared<engine::Material>();
            particle->name = std::string("particle_") + names[i];
            MoneySerialize m;
            m.myMoneyType = static_cast<gameplaySettingsSO::MoneyType>(i);
            m.cashMaterial = mat;
            m.particleMaterial = particle;
            level->myMoneys.push_back(m);
            cash.push_back(mat);
        }
        dollarMat = cash[0];
    }

    // A copy of a content template placed at a world position.
    engine::Object& place(const std::string& path, glm::vec3 at = glm::vec3(0.f)) {
        engine::Prefab p = content.prefab(path);
        EXPECT_TRUE(p) << path;
        return p.spawn(at, glm::quat(1.f, 0.f, 0.f, 0.f));
    }

    // Puts the hero's body at p (it does not walk there) and lets physics report it.
    void putHero(glm::vec3 p) {
        h->node().setPosition(p);
        frames(2);
    }
    // Away from everything placed near the track's start.
    void removeHero() { putHero({0.f, 0.f, -50.f}); }

    // An object on another layer with a body, as a falling banknote is.
    engine::Object& strayBody(glm::vec3 p) {
        engine::Object& o = world.scene.create("stray");
        o.setLayer(0);
        o.node().setPosition(p);
        o.add<engine::BoxCollider>().size = glm::vec3(1.f);
        auto& rb = o.add<engine::Rigidbody>();
        rb.useGravity = false;
        rb.isKinematic = true;
        return o;
    }

    engine::Object* find(const std::string& path) { return world.scene.find(path); }
};
