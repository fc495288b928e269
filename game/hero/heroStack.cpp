// The banknote stack: layout and jitter, single adds and removals, the range operations with
// the cut lock, the floating numbers and the stack's squash-and-stretch.
#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "engine/app/World.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "game/camera/numberPrefab.h"
#include "game/flow/hapticManager.h"
#include "game/flow/levelManager.h"
#include "game/hero/banknot.h"
#include "game/hero/hero.h"

namespace {

constexpr float kLabelMinHeight = 1.4f;
constexpr float kLabelBack = -1.7f;
constexpr float kLabelRate = 5.f;
constexpr float kAddFeedbackDelay = 0.2f;
constexpr float kUnlockDelay = 0.2f;
constexpr float kDeleteFeedbackDelay = 0.2f;
constexpr float kDeleteUnlockDelay = 0.1f;
constexpr float kRangeCutUnlockDelay = 1.f;
constexpr int kHandOpenBelow = 90;
// Banknotes, floating numbers and effects come from pools that grow ahead of need, a few copies
// a frame, so the frame of a gate that adds hundreds of banknotes makes none. The largest bursts
// add twice what the hero carries: a x2 gate adds two banknotes per banknote carried, and a
// finish gate's x2 doubles the stack. A larger multiplier still works, its frame making the
// copies the pool lacks.
constexpr std::size_t kSpareBanknotsMin = 256;
constexpr std::size_t kSpareBanknotsPerCarried = 2;
constexpr std::size_t kSpareGrowthPerFrame = 32;
constexpr std::size_t kSpareNumbers = 4;
constexpr std::size_t kSpareEffects = 3;
// Made when a level loads: floating numbers and gate effects that can be on screen at once.
constexpr std::size_t kLevelNumbers = 24;
constexpr std::size_t kLevelEffects = 8;
// A level's pool stops here, whatever its gates could multiply to: a stack past it is beyond
// what a phone draws smoothly, and the pool still grows during play if a run ever gets there.
constexpr std::size_t kMostLevelBanknots = 4096;
constexpr std::size_t kLevelCopiesPerFrame = 256;
// A banknote in motion runs up to three tweens at once (a delayed start, then a move and a turn).
// The most that set off at once are the spare copies a burst takes, or the stack a cut moves: the
// tween pool keeps room for three tweens each of those beyond the tweens running, with some for
// everything else. The frame of a burst finds the room made.
constexpr std::size_t kTweensPerBanknot = 3;
constexpr std::size_t kTweensBesideBanknots = 256;

// Copies of the banknote template under a container, each keeping the template's world rotation
// and scale the way a re-parent does; the caller places them. The container's pose is read once
// per batch, not once per banknote.
class BanknotSpawner {
public:
    explicit BanknotSpawner(engine::Node* container) : container_(container) {
        if (!container_) return;
        invRot_ = glm::inverse(container_->rotation());
        const glm::vec3 s = container_->lossyScale();
        invScale_ = {s.x != 0.f ? 1.f / s.x : 1.f, s.y != 0.f ? 1.f / s.y : 1.f,
                     s.z != 0.f ? 1.f / s.z : 1.f};
    }
    banknot& spawn() const {
        engine::Object& o = hero::settings().banknotPrefab.take(container_);
        engine::Node& n = o.node();
        n.setLocalRotation(invRot_ * n.localRotation());
        n.setLocalScale(n.localScale() * invScale_);
        return *o.get<banknot>();
    }

private:
    engine::Node* container_;
    glm::quat invRot_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 invScale_{1.f};
};

const char* boolText(bool b) {
    return b ? "True" : "False";
}

}  // namespace

// ---- Stack jitter -----------------------------------------------------------------------------

void hero::InitHaos() {
    tensB = 1;
    posOffsetB = glm::vec3(0.f);
    eulerOffsetB = glm::vec3(0.f);
    ranB = engine::Random::range(settings().minSingleRandom, settings().maxSingleRandom);
    prevRandsB = 0;
}

glm::vec3 hero::GetRandomLocPos(bool _single) {
    const gameplaySettingsSO& s = settings();
    const float X = _single ? s.banknotRandomXPosSingle : s.banknotRandomXPosGroup;
    const float Z = _single ? s.banknotRandomZPosSingle : s.banknotRandomZPosGroup;
    const float x = engine::Random::range(-X, X);
    const float z = engine::Random::range(-Z, Z);
    return {x, 0.f, z};
}

glm::vec3 hero::GetRandomLocEul(bool _single) {
    const float Y =
        _single ? settings().banknotRandomYEulSingle : settings().banknotRandomYEulGroup;
    return {0.f, engine::Random::range(-Y, Y), 0.f};
}

glm::quat hero::TurnedBy(const glm::quat& r, const glm::vec3& eulerBy) {
    TurnMemo& m = turnMemo_;
    if (!m.known || std::memcmp(&r, &m.from, sizeof r) != 0 ||
        std::memcmp(&eulerBy, &m.by, sizeof eulerBy) != 0) {
        m.known = true;
        m.from = r;
        m.by = eulerBy;
        m.to = engine::eulerToQuat(engine::quatToEuler(r) + eulerBy);
    }
    return m.to;
}

void hero::MakeHaosStack(engine::Object& c, int i) {
    engine::Node* m = c.node().child(0);
    if (!m) return;
    m->setLocalPosition(posOffsetB);
    if (eulerOffsetB != glm::vec3(0.f))
        m->setLocalRotation(TurnedBy(m->localRotation(), eulerOffsetB));
    // The new group offset applies from the next banknote on.
    if (tensB * settings().groupCount < i) {
        ++tensB;
        posOffsetB = GetRandomLocPos(false);
        eulerOffsetB = GetRandomLocEul(false);
    }
    if (i == ranB + prevRandsB) {
        m->setLocalPosition(GetRandomLocPos(true));
        m->setLocalEuler(m->localEuler() + GetRandomLocEul(true));
        prevRandsB += ranB;
        ranB = engine::Random::range(1, 15);
    }
}

// ---- Start stack, single add and removal, label ----------------------------------------------

void hero::GenerateStartBanknots() {
    InitHaos();
    const BanknotSpawner spawner(banknotsContainer.get());
    for (int i = 0; i < startBanknotCount; ++i) {
        banknot& b = spawner.spawn();
        b.node().setLocalPosition(slot(i));
        b.myStackNumb = i;
        myBanknots.emplace_back(b);
        MakeHaosStack(b.object(), i);
    }
    HandUpdate();
}

void hero::AddBanknot() {
    if (!inCarusel) {
        const int n = count();
        banknot& b = BanknotSpawner(banknotsContainer.get()).spawn();
        b.node().setLocalPosition(slot(n));
        b.myStackNumb = n;
        myBanknots.emplace_back(b);
        b.nextMat = cashMat;
        b.ChangeMat();
    }
    HandUpdate();
}

void hero::DestroyBanknot() {
    if (!inCarusel && !myBanknots.empty()) {
        for (std::size_t i = 1; i < myBanknots.size(); ++i) {
            if (banknot* b = myBanknots[i].get()) {
                b->myStackNumb -= 1;
                b->node().setLocalPosition(slot(b->myStackNumb));
            }
        }
        // In a currency zone the bottom banknote stays where it is, at the bottom slot.
        if (!inCountryZone)
            if (banknot* b = myBanknots.front().get()) engine::scene().destroy(b->object());
        myBanknots.erase(myBanknots.begin());
    }
    HandUpdate();
}

void hero::UpdateCountText() {
    const int n = count();
    if (myCountText) myCountText->text = fmt::format("{}", n);
    if (!textObj) return;
    const float y = std::max(settings().banknotHeight * static_cast<float>(n), kLabelMinHeight);
    engine::Node& t = textObj->node();
    const float f = engine::clamp01(engine::time().deltaTime * kLabelRate);
    t.setLocalPosition(engine::lerp(t.localPosition(), glm::vec3(0.f, y, kLabelBack), f));
}

// ---- Range operations -------------------------------------------------------------------------

// _arrNumb stays in the signature for the piles' and gates' calls; the new banknotes always go on
// top of the stack.
void hero::AddRangeBanknots(int /*_arrNumb*/, int _count, const std::string& _fakeText) {
    if (alreadyInCut) return;  // the trigger is spent; this pickup is lost
    alreadyInCut = true;
    const int b0 = count();
    InitHaos();
    const BanknotSpawner spawner(banknotsContainer.get());
    for (int i = 0; i < _count; ++i) {
        banknot& b = spawner.spawn();
        b.node().setLocalPosition(glm::vec3(0.f));
        b.myStackNumb = b0 + i;
        b.ChangeMat(cashMat);
        b.StackMultMove(0.f, b0 + i);
        myBanknots.emplace_back(b);
        MakeHaosStack(b.object(), i);
    }
    fakeText = _fakeText;
    engine::tweens().delayedCall(
        kAddFeedbackDelay, [this] { DelAddRange(); }, true, &object());
}

void hero::DelAddRange() {
    if (hapticManager* h = hapticManager::Instance.get()) h->LightHaptic();
    startRoutine(ActivateEffectWithPosition(1.f, multEffectObj));
    startRoutine(ScaleBanknots(0.7f, 1.4f));
    engine::tweens().delayedCall(
        kUnlockDelay, [this] { StopCut(); }, true, &object());
    HandUpdate();
    SpawnFloatingNumber(false);
}

void hero::DeleteRangeBanknots(int _arrNumb, int _range, const std::string& _fakeText) {
    const int n = count();
    const int start = std::max(_arrNumb, 0);
    if (_range > n) _range = n;
    engine::logInfo("DDDD {}", boolText(alreadyInCut));
    alreadyInCut = true;
    const int end = start + _range;
    for (int i = 0; i < n; ++i) {
        banknot* b = myBanknots[static_cast<std::size_t>(i)].get();
        if (!b) continue;
        if (i >= start && i < end)
            b->DeleteLikeRange(0.f);
        else if (i >= end)
            b->ShiftThisBanknot(i - _range, 0.2f * engine::inverseLerp(static_cast<float>(end),
                                                                       static_cast<float>(n),
                                                                       static_cast<float>(i)));
    }
    engine::logInfo("Delete Range Banknots / all {} treshold {} raz {}", n, start, _range);
    if (start > 0) {
        if (start < n) {
            const int c = end >= n ? n - _arrNumb : _range;
            myBanknots.erase(myBanknots.begin() + start, myBanknots.begin() + start + c);
        }
    } else {
        bool anyStored = false;
        for (std::size_t j = 0; j < banknotsContainers.size(); ++j) {
            const std::size_t held = banknotsContainers[j].mySecondBanknots.size();
            engine::logInfo("CONTAINERS {} count {}", j, held);
            anyStored = anyStored || held > 0;
        }
        if (!anyStored) {
            SetState(State::loose);
        } else {
            myBanknots.erase(myBanknots.begin(), myBanknots.begin() + std::max(_range, 0));
            StackLogistcs();
        }
    }
    fakeText = _fakeText;
    engine::tweens().delayedCall(
        kDeleteFeedbackDelay, [this] { DelDelayRange(); }, true, &object());
    engine::tweens().delayedCall(
        kDeleteUnlockDelay, [this] { StopCut(); }, true, &object());
}

void hero::DelDelayRange() {
    startRoutine(ScaleBanknots(0.7f, 0.8f));
    HandUpdate();
    SpawnFloatingNumber(true);
}

void hero::DeleteStack(int _count) {
    const int n = count();
    if (_count < n) {
        for (int i = 0; i < n; ++i) {
            banknot* b = myBanknots[static_cast<std::size_t>(i)].get();
            if (!b) continue;
            if (i < _count) {
                b->DeleteLikeStack(static_cast<float>(i) * 0.03f);
            } else {
                b->myStackNumb -= _count;
                b->node().setLocalPosition(slot(b->myStackNumb));
            }
        }
        myBanknots.erase(myBanknots.begin(), myBanknots.begin() + std::max(_count, 0));
    } else {
        SetState(State::loose);
    }
    if (hapticManager* h = hapticManager::Instance.get()) h->LightHaptic();
    startRoutine(ActivateExplosionParticle(1.f));
    startRoutine(ScaleBanknots(0.7f, 0.7f));
    HandUpdate();
}

void hero::MultyplyStack(float _curMult) {
    InitHaos();
    const int n = count();
    const int target = engine::roundToInt(
        static_cast<float>(levelManager::Instance->finishBanknotsCount) * _curMult);
    const int missing = target - n;
    const BanknotSpawner spawner(banknotsContainer.get());
    for (int i = 0; i < missing; ++i) {
        banknot& b = spawner.spawn();
        b.node().setLocalPosition(glm::vec3(0.f));
        b.myStackNumb = n + i;
        b.ChangeMat(cashMat);
        b.StackMultMove(static_cast<float>(i) * 0.01f, n + i);
        myBanknots.emplace_back(b);
        MakeHaosStack(b.object(), i);
    }
    alreadyMulty = true;
    if (hapticManager* h = hapticManager::Instance.get()) h->LightHaptic();
    startRoutine(ActivateEffectWithPosition(1.f, multEffectObj));
    startRoutine(ScaleBanknots(0.7f, 1.4f));
    HandUpdate();
}

void hero::CutMyStack(int _heightCount) {
    if (alreadyInCut) return;
    alreadyInCut = true;
    const int n = count();
    for (int i = _heightCount + 1; i < n; ++i) {
        banknot* b = myBanknots[static_cast<std::size_t>(i)].get();
        if (!b) continue;
        b->node().setParent(nullptr, true);
        b->CutBanknot(0.3f * engine::inverseLerp(static_cast<float>(_heightCount),
                                                 static_cast<float>(n), static_cast<float>(i)));
    }
    const int raz = n - 1 - _heightCount;
    engine::logInfo("Cut My Stack / all {} treshold {} raz {}", n, _heightCount, raz);
    if (raz > 0) myBanknots.erase(myBanknots.begin() + (_heightCount + 1), myBanknots.end());
    HandUpdate();  // the lock stays set until the hero leaves the obstacle
}

void hero::CutRangeStack(int _arrNumb, int _range) {
    if (alreadyInCut) return;
    alreadyInCut = true;
    const int n = count();
    const int e = _arrNumb + _range;
    for (int i = 0; i < n; ++i) {
        banknot* b = myBanknots[static_cast<std::size_t>(i)].get();
        if (!b) continue;
        if (i >= _arrNumb && i < e) {
            b->node().setParent(nullptr, true);
            b->CutBanknot(0.3f * engine::inverseLerp(static_cast<float>(_arrNumb),
                                                     static_cast<float>(e), static_cast<float>(i)));
        } else if (i >= e) {
            // The band above starts sliding only once the cut band has begun to fall.
            b->ShiftThisBanknot(
                i - _range,
                engine::lerp(0.3f, 0.6f,
                             engine::inverseLerp(static_cast<float>(e), static_cast<float>(n),
                                                 static_cast<float>(i))));
        }
    }
    engine::logInfo("Cut My Stack / all {} treshold {} raz {}", n, _arrNumb, _range);
    if (_arrNumb < n && _arrNumb >= 0) {
        const int c = e >= n ? n - _arrNumb : _range;
        myBanknots.erase(myBanknots.begin() + _arrNumb, myBanknots.begin() + _arrNumb + c);
    }
    engine::tweens().delayedCall(
        kRangeCutUnlockDelay, [this] { StopCut(); }, true, &object());
    HandUpdate();
}

void hero::CutStepStack(int _range) {
    if (alreadyInCut) return;
    alreadyInCut = true;
    const int n = count();
    for (auto& r : myBanknots)
        if (banknot* b = r.get()) b->node().setParent(nullptr, true);
    const glm::vec3 p = node().position();
    node().setPosition(p +
                       glm::vec3(0.f, settings().banknotHeight * static_cast<float>(_range), 0.f));
    for (int i = 0; i < n; ++i) {
        banknot* b = myBanknots[static_cast<std::size_t>(i)].get();
        if (!b) continue;
        if (i < _range) {
            // Left behind as solid ground for the hero to stand on.
            if (engine::Node* m = b->node().child(0))
                if (auto* col = m->object().get<engine::BoxCollider>()) col->setEnabled(true);
        } else {
            b->node().setParent(banknotsContainer.get(), true);
            b->myStackNumb = i - _range;
            b->node().setLocalPosition(slot(b->myStackNumb));
        }
    }
    myBanknots.erase(myBanknots.begin(), myBanknots.begin() + std::clamp(_range, 0, n));
    HandUpdate();
    alreadyInCut = false;
}

void hero::StopCut() {
    alreadyInCut = false;
}

// ---- Feedback ---------------------------------------------------------------------------------

void hero::SpawnFloatingNumber(bool reduce) {
    const engine::Prefab& p = settings().numbEffPrefab;
    if (!p) return;
    engine::Object& o = p.take();
    o.node().setParent(&node(), true);
    o.node().setLocalPosition(
        {0.f, 1.f + settings().banknotHeight * static_cast<float>(count()), 0.f});
    if (auto* num = o.get<numberPrefab>()) num->Init(fakeText, reduce);
}

void hero::MakeCopiesForLevel(int largest) {
    const gameplaySettingsSO& s = settings();
    const std::size_t tallest = static_cast<std::size_t>(std::max(largest, 0));
    std::size_t want = std::max(kSpareBanknotsMin, kSpareBanknotsPerCarried * tallest);
    if (want > kMostLevelBanknots) {
        engine::logInfo(fmt::format("LEVEL CAN STACK {} BANKNOTES, POOL CAPPED AT {}", tallest,
                                    kMostLevelBanknots));
        want = kMostLevelBanknots;
    }
    levelTallest_ = std::min(tallest, want / kSpareBanknotsPerCarried);
    levelCopies_ = s.banknotPrefab.pooled() - s.banknotPrefab.spare() + want;
    s.numbEffPrefab.reserve(kLevelNumbers);
    s.buffEffectPrefab.reserve(kLevelEffects);
    s.buff2EffectPrefab.reserve(kLevelEffects);
    engine::tweens().reserve(engine::tweens().slotsInUse() + kTweensPerBanknot * want +
                             kTweensBesideBanknots);
    engine::tweens().reservePaths(want + kTweensBesideBanknots);  // banknotes fly one path each
    engine::physics().reserveBodies(want);                        // a cut banknote falls as a body
    myBanknots.reserve(want);  // a finish's multiplier fills the stack at once
    for (banknotContainersSerialize& c : banknotsContainers) c.mySecondBanknots.reserve(want);
    engine::routines().reserve(want + kTweensBesideBanknots);  // a stored banknote waits in one
    // Those routines' frames are made here and kept for reuse, so a storage's first move of a
    // tall stack allocates none.
    if (!banknotsContainers.empty()) {
        std::vector<engine::Routine> frames;
        frames.reserve(levelTallest_);
        for (std::size_t i = 0; i < levelTallest_; ++i)
            frames.push_back(DelayStopMoveBank(0.f, engine::Ref<banknot>()));
    }
    spareSeen_ = 0;
}

// The level's banknotes are made a batch a frame while the start page shows, and what is left
// all at once when play starts, so that neither the load's frame nor a play frame is long.
void hero::MakeLevelCopies(std::size_t most) {
    const engine::Prefab& p = settings().banknotPrefab;
    const std::size_t inUse = p.pooled() - p.spare();
    if (p.pooled() >= levelCopies_) return;
    p.reserve(std::min(levelCopies_ - inUse, p.spare() + most));
}

void hero::KeepSpareCopies() {
    const gameplaySettingsSO& s = settings();
    auto spares = [&s] {
        return s.banknotPrefab.spare() + s.numbEffPrefab.spare() + s.buffEffectPrefab.spare() +
               s.buff2EffectPrefab.spare();
    };
    if (myState == State::wait) MakeLevelCopies(kLevelCopiesPerFrame);
    // A frame that took copies (a burst) does no more than that: the pools grow in the next.
    if (spares() >= spareSeen_) {
        std::size_t carried = myBanknots.size();
        for (const auto& c : banknotsContainers) carried += c.mySecondBanknots.size();
        std::size_t want = std::max(kSpareBanknotsMin, kSpareBanknotsPerCarried * carried);
        const std::size_t spare = s.banknotPrefab.spare();
        // Within what the level can stack, the copies made at its load are enough; past it (a
        // capped pool) they grow as the stack does.
        if (carried <= levelTallest_) want = spare;
        if (spare < want) s.banknotPrefab.reserve(std::min(want, spare + kSpareGrowthPerFrame));
        s.numbEffPrefab.reserve(kSpareNumbers);
        s.buffEffectPrefab.reserve(kSpareEffects);
        s.buff2EffectPrefab.reserve(kSpareEffects);
        // For the spare copies the pool is growing to, not those made so far: the room comes in
        // one step per growth of the stack, not in many as the copies are made. Within what the
        // level can stack, the room made at its load is enough.
        if (carried > levelTallest_) {
            const std::size_t moving = std::max(want, carried);
            engine::tweens().reserve(engine::tweens().slotsInUse() + kTweensPerBanknot * moving +
                                     kTweensBesideBanknots);
        }
    }
    spareSeen_ = spares();
    // The containers have room for every banknote the pool holds, and the hero for its floating
    // numbers, so a burst never grows their lists of children either.
    const std::size_t room = s.banknotPrefab.pooled();
    engine::Physics& physics = engine::World::current().physics;
    physics.reserve(physics.colliderCount() + s.banknotPrefab.spare());
    if (banknotsContainer) banknotsContainer->reserveChildren(room);
    for (auto& c : banknotsContainers)
        if (c.banknotContainer) c.banknotContainer->reserveChildren(room);
    if (node().childRoom() < node().childCount() + kSpareNumbers)
        node().reserveChildren(node().childCount() + 2 * kSpareNumbers);
}

void hero::HandUpdate() {
    if (pile) StackLogistcs();
    if (myHandAnim)
        myHandAnim->setInteger("animInt", count() < kHandOpenBelow && !severalStacks ? 1 : 0);
}

engine::Routine hero::ScaleBanknots(float _time, float _scale) {
    float timer = 0.f;
    while (timer < _time) {
        timer += engine::time().deltaTime;
        const float t = engine::clamp01(timer / _time);
        const float s =
            timer < _time / 2.f ? 1.f + (_scale - 1.f) * t : _scale + (1.f - _scale) * t;
        for (auto& r : myBanknots)
            if (banknot* b = r.get()) b->node().setLocalScale({s, 1.f, s});
        co_await engine::nextFrame();
    }
}
