#pragma once
// The runner: carries the banknote stack, runs forward, steers with the drag and moves through
// its states. Its operations are split over several files by role:
//   hero.cpp          state machine, running, riding, fly step, sideways limits
//   heroStack.cpp     stack layout, jitter, single and range operations, squash-and-stretch
//   heroBend.cpp      bending, gate mode, fly zone
//   heroCurrency.cpp  currency flip, shredder, country zones, effect routines
//   heroStorage.cpp   storage containers and transfers, hand effect
//   heroFinish.cpp    shop finish walk and spending
//   heroShooter.cpp   shooting range and shooting finish loading
//   heroChoose.cpp    branch choice
//   heroLadder.cpp    ladder climb
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/data/Curve.h"
#include "engine/data/Material.h"
#include "engine/data/Reflect.h"
#include "engine/data/TrackPath.h"
#include "engine/look/WorldText.h"
#include "engine/tween/Tweens.h"
#include "game/data/MoneySerialize.h"
#include "game/data/gameplaySettingsSO.h"
#include "game/hero/banknotContainersSerialize.h"

class banknot;
class heroHand;
class finishShop;
class camParent;

class hero : public engine::Component {
    ENGINE_COMPONENT(hero)
public:
    enum class State {
        wait = 0,
        move = 1,
        finish = 2,
        loose = 3,
        finishMove = 4,
        inJump = 5,
        escalator = 6,
        shooter = 7,
        fly = 8,
        chooseFinish = 9,
        shooterNew = 10,
        ladder = 11
    };

    // ---- Authored ---------------------------------------------------------------------------
    bool bendStack = false;
    bool pile = false;
    engine::Curve bendCurve;
    std::vector<banknotContainersSerialize> banknotsContainers;
    int startBanknotCount = 0;
    engine::Ref<engine::Node> banknotsContainer;
    engine::Ref<engine::Object> textObj;
    engine::Ref<engine::WorldText> myCountText;
    engine::Ref<engine::Animator> myHandAnim;
    engine::Ref<heroHand> myHand;
    engine::Ref<engine::Object> paperParticleObj;
    engine::Ref<engine::Object> explosionParticleObj;
    engine::Ref<engine::Object> multEffectObj;
    engine::Ref<engine::Object> handEffectObj;
    engine::Ref<engine::Object> forceFieldObj;
    engine::Ref<engine::Object> moneyFontanObj;
    float shradderDelay = 0.f;
    float zoneInDelay = 0.f;
    float zoneOutDelay = 0.f;

    // ---- State other components read, and the few fields the track and the finishes write --
    // The cut lock (alreadyInCut) is cleared by the cutting triggers; finishMoveTimer is set by
    // the step and the shooting finishes to stop the hero at once; ladderPath by the ladder's
    // start; inRampa by the ramp; inCarusel by the first banknote that lands from a currency
    // flip. The rest is read only: the state changes through SetState.
    std::vector<engine::Ref<banknot>> myBanknots;  // the main stack, bottom first
    bool inShredder = false;
    bool inCountryZone = false;
    gameplaySettingsSO::MoneyType myMoneyState =
        gameplaySettingsSO::MoneyType::dollar;  // authored start
    State myState = State::wait;
    bool inCarusel = false;
    float finishMoveTimer = 0.f;
    bool alreadyInCut = false;  // the cut lock
    bool inGates = false;
    bool alreadyEscalate = false;
    bool inRampa = false;
    engine::TrackPath ladderPath;

    // Read by the bot (where the drag steers from, the sideways limits), the hand (its pose over
    // several stacks) and the level's statistics (what took the last banknotes).
    float steerOriginX() const { return startX; }
    float minX() const { return minXLimit; }
    float maxX() const { return maxXLimit; }
    bool carriesSeveralStacks() const { return severalStacks; }
    const std::string& LossCause() const { return lossCause; }
    const std::string& LossKind() const { return lossKind; }
    float LossZ() const { return lossZ; }
    double LossTime() const { return lossTime; }

private:
    friend struct heroInspector;  // the unit tests' view of the run-time state

    // ---- Run-time state (authored start values where noted) --------------------------------
    MoneySerialize myMoneySerialize;
    glm::vec3 nextPos{0.f};
    float inputOffset = 0.f;
    float minXLimit = 0.f;
    float maxXLimit = 0.f;
    float startX = 0.f;
    int lineArrNumb = 0;
    float minLineEdge = 0.f;
    float maxLineEdge = 0.f;
    int startArrN = 0;
    float shrTimer = 0.f;
    float countryTimer = 0.f;
    gameplaySettingsSO::MoneyType zoneMoneyType = gameplaySettingsSO::MoneyType::dollar;
    engine::MaterialRef cashMat;
    bool alreadyMulty = false;
    float finishZPos = 0.f;
    engine::Ref<finishShop> _fs;
    float finSpeed = 0.f;
    bool inWin = false;
    engine::TweenRef nextStandCall;  // the pending move on to the next stand; a tap cuts it short
    float flyGroundY = 0.f;          // the hero's height before the hop into the fly zone
    bool landing = false;  // a finish reached in flight brings the hero and its stack down
    bool inFly = false;
    float zFlyBendCoef = 0.f;
    std::vector<float> heroXFlyPoints;
    float ladderDistance = 0.f;
    float ladderSpawn = 0.f;
    float moveDistance = 0.f;
    engine::RoutineHandle LimitCor;
    int tensB = 0;
    glm::vec3 posOffsetB{0.f};
    glm::vec3 eulerOffsetB{0.f};
    int ranB = 0;
    int prevRandsB = 0;
    int transferStackNumb = 0;
    int busyCount = 0;
    glm::vec3 newHandPos{0.f};
    bool severalStacks = false;
    int delCount = 0;
    std::string fakeText;
    // The track trigger the hero ran into last, and at a loss the track object and kind of
    // trigger it came from and where: what the level's analytics name as its cause.
    engine::Handle<engine::Object> lastTouched;
    std::string lossCause;
    std::string lossKind;
    float lossZ = 0.f;
    double lossTime = -1.0;

public:
    // The authored fields and the operations event hooks call, for the loader (hero.cpp).
    static void reflect(engine::Reflector<hero>& r);

    // ---- Lifecycle (hero.cpp) ---------------------------------------------------------------
    void awake() override;
    void start() override;
    void update() override;
    void onTriggerEnter(engine::Object& other) override;
    void NoteLossCause(const engine::Object& trigger);

    // ---- Called by other components: the track's triggers, the finishes, the flow ---------
    void Init();
    void MakeCopiesForLevel(int largest);
    void SetState(State s);
    void EnterWallTrigger(bool leftRight);
    void ExitWallTrigger();
    void FinEscalator();
    void AddRangeBanknots(int _arrNumb, int _count, const std::string& _fakeText);
    void DeleteRangeBanknots(int _arrNumb, int _range, const std::string& _fakeText);
    void DeleteStack(int _count);
    void MultyplyStack(float _curMult);
    void CutMyStack(int _heightCount);
    void CutRangeStack(int _arrNumb, int _range);
    void CutStepStack(int _range);
    void ActivateHandEffect();
    void GetInGate();
    void SetMoneyState(const MoneySerialize& _ms, bool _jump, engine::Node* _landPoint);
    void ShredderIn();
    void ShredderOut();
    void CountryZoneIn(gameplaySettingsSO::MoneyType _moneyType);
    void CountryZoneOut();
    void SpendMoneyOnFinish(int count);

private:
    // ---- State machine and motion (hero.cpp) -----------------------------------------------
    // Makes, now, the copies and tween room a stack of `largest` banknotes can need, so that
    // playing the level makes none (heroStack.cpp).
    void StartPlay();
    void TouchUpdate(float c);  // subscriber of the steering event
    void StartTouch();
    void StopTouch();
    void DelayWin();
    void DelayLoose();

    // ---- Stack model (heroStack.cpp) -------------------------------------------------------
    void GenerateStartBanknots();
    void AddBanknot();
    void DestroyBanknot();
    void UpdateCountText();
    void InitHaos();
    void MakeHaosStack(engine::Object& c, int i);
    glm::vec3 GetRandomLocPos(bool _single);
    glm::vec3 GetRandomLocEul(bool _single);

    // ---- Stack operations (heroStack.cpp) --------------------------------------------------
    void DelAddRange();
    void DelDelayRange();
    void StopCut();
    void HandUpdate();  // re-balance (pile mode) then the hand's pose
    engine::Routine ScaleBanknots(float _time, float _scale);

    // ---- Storage containers and hand (heroStorage.cpp) -------------------------------------
    void StackLogistcs();
    void TransferBanknotsToStorage();
    void TransferBanknotsFromStorage();
    void ShiftHandToAnotherStack();
    engine::Routine DelayStopMoveBank(float _delay, engine::Ref<banknot> _b);
    engine::Routine SmoothHandScale(float _time, float _scale);

    // ---- Bending, gates, fly zone (heroBend.cpp) -------------------------------------------
    void BendUpdate();
    void EnterFlyZone();
    void FinEnterFZ();
    void BendFlyUpdate();
    void PreviousFlyPointsCalculate();

    // ---- Currency, shredder, zones, effects (heroCurrency.cpp) -----------------------------
    void ChangeVisualCurrency(const engine::MaterialRef& _mat);
    void ShredderTick();     // running step, while inShredder
    void CountryZoneTick();  // running step, while inCountryZone
    engine::Routine ActivateExplosionParticle(float _time);
    engine::Routine ActivateEffectWithPosition(float _time, engine::Ref<engine::Object> _effect);
    engine::Routine ActivateEffectWithLerpPosition(float _time, engine::Ref<engine::Object> _effect,
                                                   glm::vec3 startPos, glm::vec3 endPos);

    // ---- Shop finish (heroFinish.cpp) ------------------------------------------------------
    void DelayCheckForStopFinish();
    void EnterFinishMove();  // entry action of finishMove
    void FinishStep();       // per frame in finish
    void FinishMoveStep();   // per frame in finishMove
    void RushShop();         // a tap in the shop: buy what is planned at once and finish
    void LandFromFly();      // a finish reached in flight: the trail gathers back into a stack
    void LandingStep();      // per frame in the shop states while landing

    // ---- Shooting range and shooting finish (heroShooter.cpp) ------------------------------
    void MoveToLoadMoneyWeapon();  // entry action of shooter
    void FinHandMove();
    void LoadMoneyWeapon();
    void MoveToLoadMoneyWeaponNew();  // entry action of shooterNew
    void LoadMoneyWeaponNew();
    void LoadMoneyWeaponPile();
    void CamDelayFPS();
    void FinHandMoveNew();

    // ---- Branch choice (heroChoose.cpp) ----------------------------------------------------
    void EnterChooseFinish();  // entry action of chooseFinish
    void FinChoose();

    // ---- Ladder (heroLadder.cpp) -----------------------------------------------------------
    void LadderStep();  // per frame in ladder
    void SpendBanknotToLadder(glm::vec3 p, glm::quat r);

public:
    // A step of the bend's lean, kept per stack (heroBend.cpp).
    struct LeanShares {
        int divisor = -1;
        engine::Curve curve;
        std::vector<float> at;
    };

    // ---- Shared helpers ---------------------------------------------------------------------
    // Past the finish line: in a finish sequence, or in the finish gates before it.
    bool atTheFinish() const;
    int count() const { return static_cast<int>(myBanknots.size()); }
    static const gameplaySettingsSO& settings();  // levelManager.Instance._gameplaySettingsSo
    static camParent* cam();                      // gameManager.Instance._camParent, may be null
    glm::vec3 slot(int stackNumb) const;          // (0, stackNumb × banknotHeight, 0)

private:
    // ---- Private steps and timed routines (hero.cpp) ---------------------------------------
    void MoveStep();
    void EscalatorStep();
    void FlyStep();
    engine::Routine LimitSmooth(float minLim, float maxLim, float time);
    void SpawnFloatingNumber(bool reduce);   // heroStack.cpp
    void KeepSpareCopies();                  // heroStack.cpp
    std::size_t spareSeen_ = 0;              // copies waiting in the pools after the last one
    void MakeLevelCopies(std::size_t most);  // heroStack.cpp
    std::size_t levelTallest_ =
        0;  // the stack the level's copies were made for (MakeCopiesForLevel)
    std::size_t levelCopies_ = 0;  // banknote copies the level has, in use or waiting
    // A rotation turned by more Euler degrees (the group jitter of MakeHaosStack). The banknotes
    // of a batch start from the template's rotation and share their group's offset, so the last
    // answer is kept; it is the one working it out again would give, bit for bit.
    struct TurnMemo {
        glm::quat from{1.f, 0.f, 0.f, 0.f};
        glm::vec3 by{0.f};
        glm::quat to{1.f, 0.f, 0.f, 0.f};
        bool known = false;
    };
    TurnMemo turnMemo_;
    glm::quat TurnedBy(const glm::quat& r, const glm::vec3& eulerBy);  // heroStack.cpp

    // The bend curve's share at each height of a stack leaning with the steering, for one
    // divisor and curve (heroBend.cpp): the main stack's and the second stacks'.
    LeanShares leanMain_, leanSecond_;
};

ENGINE_ENUM_NAMES(hero::State, "wait", "move", "finish", "loose", "finishMove", "inJump",
                  "escalator", "shooter", "fly", "chooseFinish", "shooterNew", "ladder")
