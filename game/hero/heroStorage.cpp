// Storage containers of pile mode: past a threshold the main stack's lower part moves into the
// first empty container, below another the last filled one is poured back; the hand slides
// aside while containers are in use. Also the hand's effect and pulse.
#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneContext.h"
#include "engine/tween/Tweens.h"
#include "game/hero/banknot.h"
#include "game/hero/hero.h"
#include "game/hero/heroHand.h"

namespace {

// Shared by the transfer and the hand slide, so both are scheduled for the same moment.
constexpr float kTransferDelay = 0.1f;
// Serves both as the length of the move tween and as the wait before inMove is cleared; splitting
// the two would free a banknote too early or too late.
constexpr float kTransferMoveTime = 0.2f;
constexpr float kTopSlideSpread = 0.4f;
constexpr float kHandShiftTime = 0.4f;
constexpr float kHandEffectTime = 1.f;
const glm::vec3 kHandEffectPos{1.5f, 1.2f, -4.f};

}  // namespace

// Only plans: it compares the main stack with the two thresholds, picks a container and schedules
// the transfer and, if needed, the hand slide. Between the thresholds nothing is scheduled.
void hero::StackLogistcs() {
    const int n = count();
    const gameplaySettingsSO& s = settings();
    // Counted afresh from the containers on each call, so it describes the state before the
    // transfer scheduled below.
    busyCount = 0;
    for (const auto& c : banknotsContainers) busyCount += c.mySecondBanknots.empty() ? 0 : 1;
    severalStacks = busyCount > 0;
    const int containers = static_cast<int>(banknotsContainers.size());
    // How far the hand slides to sit between the main stack and the first container.
    auto handStep = [this] {
        const engine::Node* first =
            banknotsContainers.empty() ? nullptr : banknotsContainers[0].banknotContainer.get();
        // With either node missing the step is zero and the hand's target is where it already
        // stands.
        if (!banknotsContainer || !first) return 0.f;
        return banknotsContainer->position().z - first->position().z;
    };
    // Each transfer remembers its own container: a later re-balance must not redirect it.
    if (n > s.maxThreshold) {
        // Filling takes the lowest empty container, while emptying below takes the highest filled
        // one, so storage is used last in, first out.
        int j = 0;
        while (j < containers &&
               !banknotsContainers[static_cast<std::size_t>(j)].mySecondBanknots.empty())
            ++j;
        if (j == containers) {
            engine::logWarning("ALL CONTAINERS FULL");
            return;
        }
        transferStackNumb = j;
        engine::tweens().delayedCall(
            kTransferDelay,
            [this, j] {
                transferStackNumb = j;
                TransferBanknotsToStorage();
            },
            true, &object());
        // Zero busy containers means this transfer opens the first one; later transfers leave the
        // hand where it is. The target is worked out now, from the hand's present position, and
        // used after the delay.
        if (busyCount == 0 && myHand) {
            newHandPos = myHand->node().localPosition() - glm::vec3(0.f, 0.f, handStep());
            engine::tweens().delayedCall(
                kTransferDelay, [this] { ShiftHandToAnotherStack(); }, true, &object());
        }
    } else if (n < s.minTreshold) {
        int j = containers - 1;
        while (j >= 0 && banknotsContainers[static_cast<std::size_t>(j)].mySecondBanknots.empty())
            --j;
        if (j < 0) {
            engine::logWarning("ALL CONTAINERS EMPTY");
            return;
        }
        transferStackNumb = j;
        engine::tweens().delayedCall(
            kTransferDelay,
            [this, j] {
                transferStackNumb = j;
                TransferBanknotsFromStorage();
            },
            true, &object());
        // One busy container means this transfer empties the last one, so the hand takes back the
        // same step it made when storage was first used.
        if (busyCount == 1 && myHand) {
            newHandPos = myHand->node().localPosition() + glm::vec3(0.f, 0.f, handStep());
            engine::tweens().delayedCall(
                kTransferDelay, [this] { ShiftHandToAnotherStack(); }, true, &object());
        }
    }
}

// Two re-balances within the transfer delay schedule the same transfer twice; the second finds
// its container filled (or the stack already short) and leaves everything as it is.
void hero::TransferBanknotsToStorage() {
    if (transferStackNumb < 0 || transferStackNumb >= static_cast<int>(banknotsContainers.size()))
        return;
    banknotContainersSerialize& c = banknotsContainers[static_cast<std::size_t>(transferStackNumb)];
    const int n = count();
    const int stay = settings().stayTreshold;
    // The count is taken again because the stack may have changed during the delay. Passing this
    // check also means at least one banknote moves.
    if (!c.mySecondBanknots.empty() || n <= stay || !c.banknotContainer) return;
    // The argument counts from one: container 0 passes 1.
    if (myHand) myHand->ActivateJewerlyRound(transferStackNumb + 1);
    const int moved = n - stay;
    for (int i = 0; i < n; ++i) {
        banknot* b = myBanknots[static_cast<std::size_t>(i)].get();
        if (!b) continue;
        // The second argument grows with height. With n = 10 and moved = 6, indices 6, 7, 8 and 9
        // pass 0, 0.1, 0.2 and 0.3.
        if (i >= moved) {
            b->ShiftThisBanknot(i - moved,
                                kTopSlideSpread * engine::inverseLerp(static_cast<float>(moved),
                                                                      static_cast<float>(n),
                                                                      static_cast<float>(i)));
            continue;
        }
        b->inMove = true;
        // The parent changes before the tween starts, since the slot is a local position and has
        // to be read in the container's space.
        b->node().setParent(c.banknotContainer.get(), true);
        b->myStackNumb = i;
        engine::tweens().moveLocal(b->object(), slot(i), kTransferMoveTime);
        c.mySecondBanknots.push_back(myBanknots[static_cast<std::size_t>(i)]);
        startRoutine(DelayStopMoveBank(kTransferMoveTime, b));
    }
    // Erased only after the loop, which indexes the stack by its old positions.
    myBanknots.erase(myBanknots.begin(), myBanknots.begin() + moved);
}

// Puts the whole container on top of the main stack, keeping its order. An empty container changes
// nothing, so a repeated call is harmless.
void hero::TransferBanknotsFromStorage() {
    if (transferStackNumb < 0 || transferStackNumb >= static_cast<int>(banknotsContainers.size()))
        return;
    banknotContainersSerialize& c = banknotsContainers[static_cast<std::size_t>(transferStackNumb)];
    const int n = count();
    for (std::size_t i = 0; i < c.mySecondBanknots.size(); ++i) {
        const engine::Ref<banknot> ref = c.mySecondBanknots[i];
        banknot* b = ref.get();
        if (!b) continue;
        // n was read before the loop, so the banknotes pushed below don't disturb the numbering:
        // with 3 in the main stack, container entry 1 gets number 4.
        const int numb = n + static_cast<int>(i);
        b->inMove = true;
        b->node().setParent(banknotsContainer.get(), true);
        b->myStackNumb = numb;
        engine::tweens().moveLocal(b->object(), slot(numb), kTransferMoveTime);
        myBanknots.push_back(ref);
        startRoutine(DelayStopMoveBank(kTransferMoveTime, ref));
    }
    c.mySecondBanknots.clear();
}

void hero::ShiftHandToAnotherStack() {
    if (myHand) engine::tweens().moveLocal(myHand->object(), newHandPos, kHandShiftTime);
}

void hero::ActivateHandEffect() {
    startRoutine(ActivateEffectWithLerpPosition(kHandEffectTime, handEffectObj, kHandEffectPos,
                                                kHandEffectPos));
    startRoutine(SmoothHandScale(0.7f, 1.4f));
}

// The reference is taken by value so that it lives in the coroutine through the wait; a banknote
// gone by then is skipped.
engine::Routine hero::DelayStopMoveBank(float _delay, engine::Ref<banknot> _b) {
    co_await engine::seconds(_delay);
    if (banknot* b = _b.get()) b->inMove = false;
}

// Scales the hand from its present size to _scale in the first half of _time and back in the
// second. From a scale of 1, the call with 0.7 and 1.4 reaches 1.2 at 0.175 s and 1.4 at 0.35 s.
// Only x is read, so the hand is taken to be uniformly scaled.
engine::Routine hero::SmoothHandScale(float _time, float _scale) {
    if (!myHand) co_return;
    const float s0 = myHand->node().localScale().x;
    float timer = 0.f;
    while (timer <= _time) {
        timer += engine::time().deltaTime;
        // Checked again on each frame, since the hand can disappear while the routine is
        // suspended.
        if (!myHand) co_return;
        const float half = _time / 2.f;
        const float s = timer < half
                            ? engine::lerp(s0, _scale, engine::inverseLerp(0.f, half, timer))
                            : engine::lerp(_scale, s0, engine::inverseLerp(half, _time, timer));
        myHand->node().setLocalScale(glm::vec3(s));
        co_await engine::nextFrame();
    }
    // The last frame rarely lands exactly on _time, so the starting scale is set outright.
    if (myHand) myHand->node().setLocalScale(glm::vec3(s0));
}
