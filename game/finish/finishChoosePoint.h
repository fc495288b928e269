#pragma once
// The fork of a branch finish: where the hero waits for the decision, and the walk along the
// chosen branch to its shooting finish.
#include "engine/data/Reflect.h"
#include "engine/data/TrackPath.h"
#include "game/finish/chooseFinishTapUI.h"
#include "game/finish/finishShooting.h"

class finishChoosePoint : public engine::Component {
    ENGINE_COMPONENT(finishChoosePoint)
public:
    // ---- Authored ---------------------------------------------------------------------------
    bool skipChoose = false;
    chooseFinishTapUI::Decision skipDecision = chooseFinishTapUI::Decision::bar;
    bool fastSkip = false;
    engine::Ref<engine::Node> cpTr;
    engine::TrackPath homePath;
    engine::TrackPath barPath;
    engine::TrackPath hospPath;
    float moveSpeed = 0.f;
    engine::Ref<finishShooting> homeFS;
    engine::Ref<finishShooting> barFS;
    engine::Ref<finishShooting> hospFS;

    // ---- Run-time state ---------------------------------------------------------------------
    engine::Ref<finishShooting> myFS;
    float distance = 0.f;
    bool startMove = false;
    engine::TrackPath myPath;
    engine::Ref<engine::Node> heroT;

    void awake() override;
    void update() override;

    void HeroReady();
    void MakeDecision(chooseFinishTapUI::Decision decision);
    void FinishMove();
    void InitShooting();

    template <class R>
    static void reflect(R& r) {
        using S = finishChoosePoint;
        r.field("skipChoose", &S::skipChoose)
            .field("skipDecision", &S::skipDecision)
            .field("fastSkip", &S::fastSkip)
            .field("cpTr", &S::cpTr)
            .field("homePath", &S::homePath)
            .field("barPath", &S::barPath)
            .field("hospPath", &S::hospPath)
            .field("moveSpeed", &S::moveSpeed)
            .field("homeFS", &S::homeFS)
            .field("barFS", &S::barFS)
            .field("hospFS", &S::hospFS)
            .field("myFS", &S::myFS)
            .field("distance", &S::distance)
            .field("startMove", &S::startMove)
            .field("myPath", &S::myPath)
            .field("heroT", &S::heroT)
            .op("HeroReady", &S::HeroReady)
            .op("FinishMove", &S::FinishMove)
            .op("InitShooting", &S::InitShooting);
    }

private:
    glm::vec3 PathPoint(
        float d) const;  // in the world, for paths authored in this object's space too
    glm::quat PathRotation(float d) const;
};
