#pragma once
// The hero's private run-time state as the unit tests read and set it:
// `(h->*heroInspector::nextPos)`. Game code reaches the hero only through its public surface.
#include <utility>

#include "game/hero/hero.h"

struct heroInspector {
    static constexpr auto alreadyMulty = &hero::alreadyMulty;
    static constexpr auto busyCount = &hero::busyCount;
    static constexpr auto cashMat = &hero::cashMat;
    static constexpr auto countryTimer = &hero::countryTimer;
    static constexpr auto finishZPos = &hero::finishZPos;
    static constexpr auto heroXFlyPoints = &hero::heroXFlyPoints;
    static constexpr auto inFly = &hero::inFly;
    static constexpr auto inputOffset = &hero::inputOffset;
    static constexpr auto ladderDistance = &hero::ladderDistance;
    static constexpr auto landing = &hero::landing;
    static constexpr auto maxXLimit = &hero::maxXLimit;
    static constexpr auto minXLimit = &hero::minXLimit;
    static constexpr auto moveDistance = &hero::moveDistance;
    static constexpr auto nextPos = &hero::nextPos;
    static constexpr auto severalStacks = &hero::severalStacks;
    static constexpr auto shrTimer = &hero::shrTimer;
    static constexpr auto startX = &hero::startX;
    static constexpr auto transferStackNumb = &hero::transferStackNumb;
    static constexpr auto zFlyBendCoef = &hero::zFlyBendCoef;
    static constexpr auto zoneMoneyType = &hero::zoneMoneyType;
    // Steps other components never call, for the tests that drive them one by one:
    // `heroInspector::AddBanknot(*h)`. Plain calls, not member pointers like the fields: g++ 12
    // with -fsanitize=undefined at -O0 calls through a member function pointer on `this->h`
    // without loading the object first.
    static void AddBanknot(hero& h) { h.AddBanknot(); }
    static void DestroyBanknot(hero& h) { h.DestroyBanknot(); }
    static void StopCut(hero& h) { h.StopCut(); }
    static void HandUpdate(hero& h) { h.HandUpdate(); }
    static void EnterFlyZone(hero& h) { h.EnterFlyZone(); }
    static void SpawnFloatingNumber(hero& h, bool reduce) { h.SpawnFloatingNumber(reduce); }
    static void SpendBanknotToLadder(hero& h, glm::vec3 p, glm::quat r) {
        h.SpendBanknotToLadder(p, r);
    }
    static engine::Routine ScaleBanknots(hero& h, float time, float scale) {
        return h.ScaleBanknots(time, scale);
    }
    static engine::Routine ActivateEffectWithPosition(hero& h, float time,
                                                      engine::Ref<engine::Object> effect) {
        return h.ActivateEffectWithPosition(time, std::move(effect));
    }
    static engine::Routine ActivateEffectWithLerpPosition(hero& h, float time,
                                                          engine::Ref<engine::Object> effect,
                                                          glm::vec3 from, glm::vec3 to) {
        return h.ActivateEffectWithLerpPosition(time, std::move(effect), from, to);
    }
};
