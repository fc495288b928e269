#pragma once
// The track's world with a level root (its levelPrefab is the level manager's), the player's
// values, and builders for the pieces the shooting finishes share: a body that turns, a camera
// point that tilts, a gun that fires along its local -x, the hand's pose, a spray and a label.
#include <string>
#include <vector>

#include "engine/look/ParticleEmitter.h"
#include "engine/look/Renderer.h"
#include "engine/look/WorldText.h"
#include "engine/physics/Physics.h"
#include "game/finish/finishItemCollider.h"
#include "game/flow/levelPrefab.h"
#include "game/flow/playerManager.h"
#include "support/TrackFixture.h"

struct FinishFixture : TrackFixture {
    playerManager* pm = nullptr;
    levelPrefab* lp = nullptr;
    engine::Object* levelRoot = nullptr;

    void SetUp() override {
        TrackFixture::SetUp();
        pm = playerManager::Instance.get();
        levelRoot = &world.scene.create("level");
        lp = &levelRoot->add<levelPrefab>();
        lm->_levelPrefab = lp;
    }

    // The shooter's rig under `parent`: body/camPoint/gun, handPoint, spray and armour label.
    struct Rig {
        engine::Node* body;
        engine::Node* camPoint;
        engine::Object* gun;
        engine::Object* handPoint;
        engine::ParticleEmitter* spray;
        engine::WorldText* armor;
    };
    Rig buildRig(engine::Object& parent, glm::vec3 at) {
        Rig r{};
        engine::Object& body = child(parent, "body", at);
        engine::Object& camPoint = child(body, "camPoint", {0.f, 1.5f, 0.f});
        engine::Object& gun = child(camPoint, "gun", {0.f, 0.f, 0.f});
        gun.node().setLocalEuler({0.f, 90.f, 0.f});  // local -x points along the body's forward
        engine::Object& hp = child(camPoint, "handPoint", {0.3f, -0.3f, 0.5f});
        engine::Object& spray = child(gun, "spray", {});
        engine::Object& armor = child(parent, "armor", at + glm::vec3(0.f, 3.f, 2.f));
        r.body = &body.node();
        r.camPoint = &camPoint.node();
        r.gun = &gun;
        r.handPoint = &hp;
        r.spray = &spray.add<engine::ParticleEmitter>();
        r.armor = &armor.add<engine::WorldText>();
        return r;
    }

    engine::Object& child(engine::Object& parent, const std::string& name, glm::vec3 local) {
        engine::Object& o = world.scene.create(name);
        o.node().setParent(&parent.node(), false);
        o.node().setLocalPosition(local);
        return o;
    }

    // A hit volume on `layer` at a world position; row items carry a finishItemCollider.
    engine::Object& target(const std::string& name, glm::vec3 at, int layer, bool withCollider) {
        engine::Object& o = world.scene.create(name);
        o.setLayer(layer);
        o.node().setPosition(at);
        o.add<engine::BoxCollider>().size = glm::vec3(2.f);
        if (withCollider) o.add<finishItemCollider>();
        return o;
    }

    // Where a body at `from` must turn (world yaw) to face `to`.
    static float yawTo(glm::vec3 from, glm::vec3 to) {
        return glm::degrees(std::atan2(to.x - from.x, to.z - from.z));
    }

    int logCount(const std::string& fragment) const {
        int n = 0;
        for (const auto& l : engine::Log::captured())
            n += l.find(fragment) != std::string::npos ? 1 : 0;
        return n;
    }
};
