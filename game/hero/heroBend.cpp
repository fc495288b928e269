// The hero's stack shapes: bending with the steering, gate mode at the finish line, and the hop
// into the fly zone with the stack laid out as a trail.
#include <algorithm>

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneContext.h"
#include "engine/tween/Tweens.h"
#include "game/flow/inputManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/levelPrefab.h"
#include "game/hero/banknot.h"
#include "game/hero/hero.h"
#include "game/hero/heroHand.h"

namespace {

constexpr float kEdgeStraightenRate = 7.f;
constexpr float kHopUp = 2.f;
constexpr float kHopForward = 2.f;
constexpr float kHopTime = 0.2f;
constexpr float kTrailLength = -100.f;
constexpr float kTrailFlatten = -0.01f;
constexpr std::size_t kFlyPoints = 10;

// Leans one stack: the offset grows with the banknote's relative height along the bend curve.
// The curve's share at each height is kept for the divisor and curve it was worked out for: a
// stack keeps its count for most frames, and the curve gives the same share for the same height.
void leanStack(std::vector<engine::Ref<banknot>>& stack, int divisor, float bend,
               const engine::Curve& curve, float banknotHeight, hero::LeanShares& shares) {
    const bool newCurve = !(shares.curve == curve);
    if (newCurve) shares.curve = curve;  // hero::awake copies the authored one, out of the frame
    if (newCurve || shares.divisor != divisor) {
        shares.divisor = divisor;
        shares.at.clear();
    }
    const int n = static_cast<int>(stack.size());
    for (int i = 0; i < n; ++i) {
        banknot* b = stack[i].get();
        if (!b || b->inMove) continue;
        while (shares.at.size() <= static_cast<std::size_t>(i)) {
            const float t = engine::inverseLerp(0.f, static_cast<float>(divisor),
                                                static_cast<float>(shares.at.size()));
            shares.at.push_back(engine::clamp01(curve.evaluate(t)));
        }
        const float offset = engine::lerp(0.f, bend, shares.at[static_cast<std::size_t>(i)]);
        b->node().setLocalPosition(
            {offset, banknotHeight * static_cast<float>(b->myStackNumb), 0.f});
    }
}

void straighten(std::vector<engine::Ref<banknot>>& stack, float banknotHeight) {
    for (auto& r : stack)
        if (banknot* b = r.get())
            b->node().setLocalPosition(
                {0.f, banknotHeight * static_cast<float>(b->myStackNumb), 0.f});
}

}  // namespace

void hero::BendUpdate() {
    const gameplaySettingsSO& s = settings();
    const float lead = inputManager::Instance ? inputManager::Instance->floatingXCoef : 0.f;
    float bend =
        engine::lerp(s.bendStackCoef, -s.bendStackCoef, engine::inverseLerp(-1.f, 1.f, lead));
    // At the track's edge the stack straightens: this test uses the track's width, not the wall
    // limits.
    const float x = node().position().x;
    if (x <= -s.xMoveLimit || x >= s.xMoveLimit)
        bend = engine::lerp(bend, 0.f, engine::time().deltaTime * kEdgeStraightenRate);
    const int n = count();
    leanStack(myBanknots, n, bend, bendCurve, s.banknotHeight, leanMain_);
    for (auto& c : banknotsContainers) {
        if (c.mySecondBanknots.empty()) continue;
        leanStack(c.mySecondBanknots, std::max(n, static_cast<int>(c.mySecondBanknots.size())),
                  bend, bendCurve, s.banknotHeight, leanSecond_);
    }
}

void hero::GetInGate() {
    inGates = true;
    if (myHand) myHand->DeactivateTextObject();
    const float h = settings().banknotHeight;
    straighten(myBanknots, h);
    for (auto& c : banknotsContainers) straighten(c.mySecondBanknots, h);
    const levelPrefab* level =
        levelManager::Instance ? levelManager::Instance->_levelPrefab.get() : nullptr;
    // The branch finish takes the hand over.
    if (level && level->myFinishType == levelPrefab::FinishType::branches && myHand)
        myHand->node().setParent(nullptr, true);
}

void hero::EnterFlyZone() {
    zFlyBendCoef = 0.f;
    heroXFlyPoints.clear();
    if (myHand) myHand->node().setParent(nullptr, true);
    if (myHandAnim) myHandAnim->setInteger("animInt", 1);
    const glm::vec3 p = node().position();
    flyGroundY = p.y;
    engine::tweens()
        .move(object(), p + glm::vec3(0.f, kHopUp, kHopForward), kHopTime)
        .onComplete([this] { FinEnterFZ(); });
}

void hero::FinEnterFZ() {
    inFly = true;
}

void hero::BendFlyUpdate() {
    const float h = settings().banknotHeight;
    const int n = count();
    const int points = static_cast<int>(heroXFlyPoints.size());
    for (int i = 0; i < n; ++i) {
        banknot* b = myBanknots[i].get();
        if (!b || b->inMove) continue;
        const float t = engine::inverseLerp(0.f, static_cast<float>(n), static_cast<float>(i));
        const float x = (i >= 1 && i <= points) ? heroXFlyPoints[i - 1] : 0.f;
        const float z = engine::lerp(0.f, kTrailLength, t) * zFlyBendCoef;
        const float y = kTrailFlatten * h * static_cast<float>(b->myStackNumb);
        b->node().setLocalPosition({x, y, z});
    }
}

// The list keeps the hero's x of the last ten frames, oldest first.
void hero::PreviousFlyPointsCalculate() {
    if (heroXFlyPoints.size() > kFlyPoints - 1)
        heroXFlyPoints.erase(
            heroXFlyPoints.begin(),
            heroXFlyPoints.begin() +
                static_cast<std::ptrdiff_t>(heroXFlyPoints.size() - (kFlyPoints - 1)));
    heroXFlyPoints.push_back(node().position().x);
}
