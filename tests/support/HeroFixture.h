#pragma once
// A world with the managers the hero talks to, the global settings built in code, the hero
// template and the camera rig spawned from content, and a fixed 1/60 s frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/EngineTypes.h"
#include "engine/app/World.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/data/Content.h"
#include "game/GameTypes.h"
#include "game/camera/camParent.h"
#include "game/flow/gameManager.h"
#include "game/flow/hapticManager.h"
#include "game/flow/inputManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/myDataFunc.h"
#include "game/flow/playerManager.h"
#include "game/flow/uiManager.h"
#include "game/hero/banknot.h"
#include "game/hero/hero.h"

struct HeroFixture : ::testing::Test {
    static constexpr float kFrame = 1.f / 60;

    engine::World world;
    engine::Content content{STACKRUN_SOURCE_DIR "/content"};
    std::shared_ptr<gameplaySettingsSO> settings = std::make_shared<gameplaySettingsSO>();
    std::shared_ptr<levelSO> level = std::make_shared<levelSO>();
    engine::MaterialRef dollarMat = std::make_shared<engine::Material>();
    gameManager* gm = nullptr;
    levelManager* lm = nullptr;
    inputManager* im = nullptr;
    uiManager* ui = nullptr;
    hero* h = nullptr;
    camParent* cam = nullptr;

    HeroFixture() {
        engine::registerEngineTypes();
        game::registerGameTypes();
        engine::Content::setCurrent(&content);
        engine::Random::seed(7);
        settings->banknotPrefab = content.prefab("templates/banknote.json");
        settings->numbEffPrefab = content.prefab("templates/numberPrefab.json");
        settings->banknotHeight = 0.1f;
        settings->followSpeed = 10.f;
        settings->positionXOffset = 3.f;
        settings->xMoveLimit = 4.f;
        settings->positionZOffset = 1.f;
        settings->widthScreenDivider = 2.f;
        settings->groupCount = 10;
        settings->minSingleRandom = 10000;  // no stray banknotes unless a test asks for them
        settings->maxSingleRandom = 10001;
        settings->maxThreshold = 100000;
        settings->stayTreshold = 20;
        settings->minTreshold = 0;
        settings->stackCountZoomOut = 100.f;
        dollarMat->name = "dollar";
        MoneySerialize dollar;
        dollar.cashMaterial = dollarMat;
        level->myMoneys.push_back(dollar);
    }
    ~HeroFixture() override { engine::Content::setCurrent(nullptr); }

    // Managers first: the hero's first frame reads the level's money package.
    void SetUp() override {
        engine::Object& m = world.scene.create("managers");
        lm = &m.add<levelManager>();
        gm = &m.add<gameManager>();
        im = &m.add<inputManager>();
        ui = &m.add<uiManager>();
        m.add<hapticManager>();
        m.add<playerManager>();
        m.add<myDataFunc>().deleteFileOnStart = true;  // a fresh save file; nothing hooked to it
        lm->_gameplaySettingsSo = settings;
        lm->curLevel = level;
        h = spawnHero(0);
        gm->_hero = h;
        cam = content.prefab("templates/camRig.json").spawn().get<camParent>();
        gm->_camParent = cam;
    }

    // The authored hero with a start stack of `startCount`.
    hero* spawnHero(int startCount) {
        engine::Object& o = content.prefab("templates/hero.json").spawn();
        hero* hr = o.get<hero>();
        hr->startBanknotCount = startCount;
        return hr;
    }

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) world.frame(kFrame);
    }

    // The hero prepared with `n` banknotes at their slots, as after the level's set-up.
    void prepare(int n) {
        h->startBanknotCount = n;
        h->Init();
        frames(1);
    }

    banknot& note(int i) { return *h->myBanknots[static_cast<std::size_t>(i)]; }
    int liveNotes() const {
        int n = 0;
        for (auto& r : h->myBanknots) n += r ? 1 : 0;
        return n;
    }
};

inline ::testing::AssertionResult vecNear(const glm::vec3& a, const glm::vec3& b,
                                          float tol = 1e-4f) {
    if (glm::length(a - b) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}
