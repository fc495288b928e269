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
    // heroInspector::AddBanknot(*h).
#define HERO_STEP(name)                             \
    template <class... A>                           \
    static decltype(auto) name(hero& h, A&&... a) { \
        return h.name(std::forward<A>(a)...);       \
    }
    HERO_STEP(ActivateEffectWithLerpPosition)
    HERO_STEP(ActivateEffectWithPosition)
    HERO_STEP(AddBanknot)
    HERO_STEP(DestroyBanknot)
    HERO_STEP(EnterFlyZone)
    HERO_STEP(HandUpdate)
    HERO_STEP(ScaleBanknots)
    HERO_STEP(SpawnFloatingNumber)
    HERO_STEP(SpendBanknotToLadder)
    HERO_STEP(StopCut)
#undef HERO_STEP
};
