// The shooting finish of a branch: the collection's progress carried across levels, buying parts
// in order with their poses, the single end, aiming with and without the figure to look at, and
// the two figure components.
#include <gtest/gtest.h>

#include <string>

#include "engine/look/Outline.h"
#include "game/camera/myHighlightController.h"
#include "game/finish/branchFinish.h"
#include "game/finish/finishChoosePoint.h"
#include "game/finish/finishGirlAnim.h"
#include "game/finish/finishShooting.h"
#include "game/finish/girlPrefab.h"
#include "game/hero/heroHand.h"
#include "support/FinishFixture.h"

namespace {

// The same red and green are used for two things in these tests: the marker sprite on a target and
// the outline of a part. Red goes with a miss or no aim yet, green with a hit.
const engine::Color kRed{1.f, 0.f, 0.f, 1.f};
const engine::Color kGreen{0.f, 1.f, 0.f, 1.f};

// The fixture keeps two kinds of handle. The rig, itemObj, itemAnim and girl belong to the finish
// built last, while fs stays on the one SetUp made until a test reassigns it. After a second
// build, item() and part() therefore still read the old finish unless fs is moved too.
struct ShootingTest : FinishFixture {
    finishShooting* fs = nullptr;
    Rig rig{};
    engine::Object* itemObj = nullptr;
    engine::Animator* itemAnim = nullptr;
    girlPrefab* girl = nullptr;

    void SetUp() override {
        FinishFixture::SetUp();
        fs = &build("shooting", {0.f, 0.f, 200.f}, {100, 200, 300});
    }

    // A finish with one collection of parts priced `prices`, its targets 10 ahead of the gun.
    finishShooting& build(const std::string& name, glm::vec3 at, std::vector<int> prices) {
        // Every call overwrites rig, itemObj, itemAnim and girl, but not fs. A test that wants
        // item() and part() to follow the new finish has to assign the returned reference to fs.
        engine::Object& o = child(*levelRoot, name, at);
        finishShooting& f = o.add<finishShooting>();
        rig = buildRig(o, {0.f, 0.f, 0.f});
        f.capsuleHero = rig.body;
        f.camParent = rig.camPoint;
        f.weaponObj = rig.gun;
        f.handPoint = rig.handPoint;
        f.moneyParticle = rig.spray;
        f.armorText = rig.armor;
        f.sightObj = &child(o, "sight", {});
        f.reduceSpeed = 30.f;  // 0.5 a frame
        itemObj = &child(o, "item", {0.f, 1.5f, 10.f});
        itemAnim = &itemObj->add<engine::Animator>();
        itemObj->add<finishGirlAnim>();
        engine::Object& g = child(o, "girl", {3.f, 0.f, 10.f});
        g.add<engine::Animator>();
        girl = &g.add<girlPrefab>();
        ShootItemSerialize item;
        item.myAnim = itemAnim;
        item._girlPrefab = girl;
        engine::Object& label = child(*itemObj, "label", {0.f, 3.f, 0.f});
        item.countText = &label.add<engine::TextLabel>();
        item.progressImage = &label.add<engine::FillImage>();
        for (std::size_t j = 0; j < prices.size(); ++j) {
            ShootItemPartsSerialize part;
            const std::string n = std::to_string(j);
            part.myObject = &child(*itemObj, "part" + n, {});
            // The outline starts disabled, so an enabled one after Init shows that Init picked
            // this part as the current one.
            part.myObject->add<engine::Outline>().setEnabled(false);
            part.myObject->add<myHighlightController>();
            part.myPrice = prices[j];
            part.targetObj = &target(name + "target" + n, itemObj->node().position(), 21, false);
            // All targets begin inactive for the same reason: the one found active after Init is
            // the target of the current part.
            part.targetObj->setActive(false);
            // The marker has to be the first child of the target, because the tests reach its
            // sprite through child(0).
            child(*part.targetObj, "marker", {}).add<engine::SpriteRenderer>();
            part.censureObj = &child(*itemObj, "censure" + n, {});
            part.censureObj->setActive(false);
            item.itemParts.push_back(part);
        }
        // The collection is copied into the list here, so its label, bar and parts must be filled
        // in before this line. Later changes go through item() or the returned finish.
        f.myItems.push_back(item);
        frames(1);  // first frames: the highlight finds its outline, the figure its controller
        return f;
    }

    // The level's fork chose this finish: the hero and the figure's events find it there.
    void chooseThisFinish() {
        // Links the level to whatever fs points at when this is called; reassigning fs afterwards
        // does not move the link.
        auto& cp = levelRoot->add<finishChoosePoint>();
        auto& bf = levelRoot->add<branchFinish>();
        bf._finishChoosePoint = &cp;
        lp->_branchFinish = &bf;
        cp.myFS = fs;
    }

    ShootItemSerialize& item() { return fs->myItems.front(); }
    // The index is not range checked, so j must be below the number of prices given to build.
    ShootItemPartsSerialize& part(int j) { return item().itemParts[static_cast<std::size_t>(j)]; }

    // The order matters. The load is written after StartControl so that the test's figure is the
    // one in force, and the body is faced forward before StartTouch, which takes the yaw that
    // later drags are measured from.
    void control(float armor) {
        fs->StartControl();
        fs->myArmor = armor;
        rig.body->setEuler(glm::vec3(0.f));
        fs->StartTouch();
    }
    // Calls the finish directly with a zero drag and lets no frame pass between calls. Each update
    // that hits drains 0.5, as 30 a second over a sixtieth of a second.
    void update(int n = 1) {
        for (int i = 0; i < n; ++i) fs->TouchUpdate({0.f, 0.f});
    }
};

TEST_F(ShootingTest, FirstPlayStartsPartZeroAtItsFullPrice) {
    engine::Log::startCapture();
    fs->Init();
    EXPECT_TRUE(engine::Log::contains("INIT SHOOTING open 0 money 0"));
    engine::Log::stopCapture();
    EXPECT_TRUE(fs->initDone);
    EXPECT_EQ(item().partArrNumb, 0);
    EXPECT_FLOAT_EQ(item().currentPrice, 100.f);
    EXPECT_EQ(item().countText->text, "100");
    EXPECT_TRUE(part(0).targetObj->activeSelf());
    EXPECT_FALSE(part(1).targetObj->activeSelf());
    for (int j = 0; j < 3; ++j) {
        EXPECT_TRUE(part(j).myObject->activeSelf());
        // The collider carries two indices: myArrNumb for the collection, which is 0 throughout
        // because build makes a single one, and myItemNumb for the part within it.
        const auto* c = part(j).targetObj->get<finishItemCollider>();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->myArrNumb, 0);
        EXPECT_EQ(c->myItemNumb, j);
    }
    const auto* ga = itemObj->get<finishGirlAnim>();
    EXPECT_TRUE(ga->_new);
    EXPECT_EQ(ga->arrNumb, 0);
    EXPECT_TRUE(part(0).myObject->get<engine::Outline>()->enabled());
    EXPECT_EQ(part(0).myObject->get<engine::Outline>()->color, kRed);
    EXPECT_FALSE(rig.armor->object().activeSelf());
    EXPECT_FALSE(rig.spray->emitting);
}

// The authored finish marks its targets when it is made, so choosing it in play adds nothing.
TEST_F(ShootingTest, AMadeFinishHasItsTargetsMarkedAndInitAddsNone) {
    engine::Object& made = place("templates/finish/shooting.json", {0.f, 0.f, 400.f});
    finishShooting& f = *made.get<finishShooting>();
    ASSERT_FALSE(f.myItems.empty());
    // Components are totalled over every target before Init and again after it. A second collider
    // added by Init would raise the later total even though get would still find one.
    std::size_t components = 0;
    for (std::size_t i = 0; i < f.myItems.size(); ++i)
        for (std::size_t j = 0; j < f.myItems[i].itemParts.size(); ++j) {
            engine::Object* t = f.myItems[i].itemParts[j].targetObj.get();
            ASSERT_NE(t, nullptr);
            const auto* c = t->get<finishItemCollider>();
            ASSERT_NE(c, nullptr) << t->name();
            EXPECT_EQ(c->myArrNumb, static_cast<int>(i));
            EXPECT_EQ(c->myItemNumb, static_cast<int>(j));
            components += t->components().size();
        }
    f.Init();
    std::size_t after = 0;
    for (const ShootItemSerialize& item : f.myItems)
        for (const ShootItemPartsSerialize& part : item.itemParts)
            after += part.targetObj->components().size();
    EXPECT_EQ(after, components);
}

TEST_F(ShootingTest, MoneyRunningOutStoresWhatWasPaidAndTheNextLevelStartsThere) {
    fs->Init();
    control(30.f);
    // Sixty updates of 0.5 use up the load of 30, far short of the 100 asked, so the shooting ends
    // for lack of money with part 0 still unbought.
    update(60);  // 30 paid toward the 100 of part 0, and the loaded 30 is gone
    EXPECT_FALSE(fs->underControl);
    EXPECT_EQ(h->myState, hero::State::finish);
    EXPECT_EQ(pm->lastItemMoneySpend, 30);
    EXPECT_EQ(pm->finishItemsOpen, 0);

    // The next level's finish.
    finishShooting& next = build("next", {0.f, 0.f, 400.f}, {100, 200, 300});
    next.Init();
    EXPECT_EQ(next.myItems[0].partArrNumb, 0);
    // The full price of 100 less the 30 already paid. Init leaves the saved 30 in place, so a
    // level ended without paying more would not lose it.
    EXPECT_FLOAT_EQ(next.myItems[0].currentPrice, 70.f);
    EXPECT_EQ(next.myItems[0].countText->text, "70");
    EXPECT_EQ(pm->lastItemMoneySpend, 30);
}

// The first two fields are the saved progress before Init; the rest are what the save and the
// current price must be after it.
struct CarriedCase {
    int open, spent;
    int wantOpen, wantSpent;
    float wantPrice;
};

TEST_F(ShootingTest, SavedProgressIsTakenDiscardedOrStartedOver) {
    const CarriedCase cases[] = {
        {1, 50, 1, 50, 150.f},  // part 1 with 50 already paid
        {1, 200, 1, 0, 200.f},  // paid at least the price: discarded
        {3, 40, 0, 0, 100.f},   // the whole collection bought: it starts over
        {5, 0, 0, 0, 100.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "open " << c.open << " spent " << c.spent);
        // Both saved values are rewritten for each case, because Init may have changed them in the
        // case before.
        pm->finishItemsOpen = c.open;
        pm->lastItemMoneySpend = c.spent;
        finishShooting& f = build("case" + std::to_string(c.open) + std::to_string(c.spent),
                                  {0.f, 0.f, 300.f}, {100, 200, 300});
        f.Init();
        EXPECT_EQ(pm->finishItemsOpen, c.wantOpen);
        EXPECT_EQ(pm->lastItemMoneySpend, c.wantSpent);
        EXPECT_EQ(f.myItems[0].partArrNumb, c.wantOpen);
        EXPECT_FLOAT_EQ(f.myItems[0].currentPrice, c.wantPrice);
        // Bought parts are hidden and their censure objects shown, the others the reverse. With
        // one part open, part 0 is hidden and parts 1 and 2 stay; after starting over, all three
        // are back.
        for (int j = 0; j < 3; ++j) {
            const auto& p = f.myItems[0].itemParts[static_cast<std::size_t>(j)];
            EXPECT_EQ(p.myObject->activeSelf(), j >= c.wantOpen) << j;
            EXPECT_EQ(p.censureObj->activeSelf(), j < c.wantOpen) << j;
        }
    }
}

TEST_F(ShootingTest, PartsAreBoughtInOrderWithTheirPosesAndTheLastEndsTheShooting) {
    fs->Init();
    control(1000.f);
    update();
    EXPECT_FLOAT_EQ(item().currentPrice, 99.5f);
    EXPECT_EQ(part(0).targetObj->node().child(0)->object().get<engine::SpriteRenderer>()->color,
              kGreen);
    EXPECT_EQ(part(0).myObject->get<engine::Outline>()->color, kGreen);
    // The sight sits 1.5 in front of the item's centre, on the side facing the gun.
    EXPECT_TRUE(vecNear(fs->sightObj->node().position(),
                        itemObj->node().position() + glm::vec3(0.f, 0.f, -1.5f)));

    // Setting the price to 0 stands in for 200 updates of 0.5. The next hit then takes the part
    // instead of draining, and the next part begins at its full price, 200 and not 199.5.
    item().currentPrice = 0.f;
    update();  // part 0 bought: stored at once
    EXPECT_EQ(pm->finishItemsOpen, 1);
    EXPECT_EQ(item().partArrNumb, 1);
    EXPECT_EQ(itemAnim->getInteger("animInt"), 1);
    EXPECT_FALSE(part(0).myObject->activeSelf());
    EXPECT_TRUE(part(0).censureObj->activeSelf());
    EXPECT_FALSE(part(0).targetObj->activeSelf());
    EXPECT_TRUE(part(1).targetObj->activeSelf());
    EXPECT_FLOAT_EQ(item().currentPrice, 200.f);
    EXPECT_EQ(item().countText->text, "200");
    EXPECT_FLOAT_EQ(item().progressImage->fillAmount, 0.f);

    item().currentPrice = 0.f;
    update();  // part 1 bought: the figure turns, the item plays 9
    EXPECT_EQ(pm->finishItemsOpen, 2);
    EXPECT_EQ(girl->myAnim->getInteger("animInt"), 1);
    EXPECT_EQ(itemAnim->getInteger("animInt"), 9);

    item().currentPrice = 0.f;
    engine::Log::startCapture();
    update();  // the last part: complete, and the shooting ends once
    // An extra update after the end: it must not put the hero into the finish state a second time,
    // hence the count of 1 below.
    update();
    EXPECT_EQ(logCount("HERO SET STATE finish"), 1);
    engine::Log::stopCapture();
    EXPECT_EQ(pm->finishItemsOpen, 3);
    EXPECT_EQ(itemAnim->getInteger("animInt"), 4);
    EXPECT_FALSE(part(2).myObject->activeSelf());
    EXPECT_FALSE(part(2).targetObj->activeSelf());
    EXPECT_TRUE(part(2).censureObj->activeSelf());
    EXPECT_EQ(h->myState, hero::State::finish);
    // No StopTouch was called, so it is the end of the shooting itself that switches the spray
    // off.
    EXPECT_FALSE(rig.spray->emitting);
}

TEST_F(ShootingTest, EachPartBoughtSetsThePoseOfItsPlace) {
    constexpr int kLeft = 7;  // a pose no row sets
    // The part just bought, then the pose expected on the figure and on the item. kLeft in a
    // column means that the purchase leaves that animator alone.
    struct Pose {
        int part, figure, item;
    };
    const Pose poses[] = {
        {0, kLeft, 1}, {1, 1, 9}, {2, kLeft, 3}, {3, kLeft, 3}, {4, kLeft, kLeft}};
    // Six prices keep part 4 from being the last one, since buying the last part sets a pose of
    // its own. fs is moved so that item() follows this finish.
    fs = &build("parts", {0.f, 0.f, 300.f}, {10, 10, 10, 10, 10, 10});
    fs->Init();
    control(1000.f);
    for (const auto& p : poses) {
        SCOPED_TRACE(p.part);
        ASSERT_EQ(item().partArrNumb, p.part);
        // Both animators are reset before each purchase; otherwise a pose left by the previous row
        // could pass for one set by this row.
        girl->myAnim->setInteger("animInt", kLeft);
        itemAnim->setInteger("animInt", kLeft);
        item().currentPrice = 0.f;
        update();
        EXPECT_EQ(pm->finishItemsOpen, p.part + 1);
        EXPECT_EQ(girl->myAnim->getInteger("animInt"), p.figure);
        EXPECT_EQ(itemAnim->getInteger("animInt"), p.item);
    }
}

// A pile hero stays where it is: every stack, the storage too, sinks top first into the money
// fountain within 1.5 s while the label counts up, and the camera and the hand go to the gun
// after a second.
TEST_F(ShootingTest, APileHeroLoadsEveryStackWhereItStands) {
    chooseThisFinish();
    fs->Init();
    h->pile = true;
    prepare(10);
    auto& stored = h->banknotsContainers[0].mySecondBanknots;
    engine::Node* storage = h->banknotsContainers[0].banknotContainer.get();
    for (int i = 0; i < 5; ++i)
        stored.emplace_back(settings->banknotPrefab.spawn(storage).get<banknot>());
    const glm::vec3 stood = h->node().position();
    const glm::vec3 handScale = h->myHand->node().localScale();

    h->SetState(hero::State::shooterNew);
    // The full load, 10 from the main stack and 5 from storage, is credited as soon as the state
    // is set, while the banknotes and the label take 1.5 s to catch up.
    EXPECT_FLOAT_EQ(fs->myArmor, 15.f);
    EXPECT_TRUE(rig.armor->object().activeSelf());
    ASSERT_TRUE(h->moneyFontanObj);
    EXPECT_TRUE(h->moneyFontanObj->activeSelf());
    frames(45);  // 0.75 s: the top halves have gone, the bottoms are still there
    EXPECT_FALSE(h->myBanknots[9]) << "the top of the main stack goes first";
    EXPECT_TRUE(h->myBanknots[2]);
    EXPECT_FALSE(stored[4]);
    EXPECT_TRUE(stored[1]);
    // Halfway through the loading the fountain is at half the height of the ten-banknote main
    // stack, following its sinking top.
    EXPECT_NEAR(h->moneyFontanObj->node().localPosition().y, 0.5f * settings->banknotHeight * 10.f,
                0.03f);
    const int shown = std::stoi(rig.armor->text);
    // Half of 15 is 7.5; the bounds leave room for rounding and for a frame either way.
    EXPECT_TRUE(shown > 5 && shown < 10) << shown;  // counting up to 15
    EXPECT_FALSE(cam->inFps);
    frames(16);  // past 1 s: the camera starts its flight and the hand, at half size, its move
    EXPECT_TRUE(cam->inFps);
    EXPECT_TRUE(vecNear(h->myHand->node().localScale(), handScale * 0.5f));
    frames(30);  // past 1.5 s: everything is loaded
    EXPECT_EQ(liveNotes(), 0);
    // The entries remain but are empty, so the size of a list says nothing about whether its
    // banknotes are gone.
    for (auto& b : stored) EXPECT_FALSE(b);
    EXPECT_EQ(h->count(), 10) << "the lists keep their entries";
    EXPECT_EQ(rig.armor->text, "15");
    EXPECT_FALSE(h->moneyFontanObj->activeSelf());
    frames(30);  // past 1.9 s: the hand holds the gun
    EXPECT_EQ(h->myHand->node().parent(), &rig.gun->node());
    EXPECT_EQ(h->myHandAnim->getInteger("animInt"), 2);
    EXPECT_TRUE(vecNear(h->node().position(), stood)) << "the hero never walks to the gun";
}

TEST_F(ShootingTest, AHitOnAnyPartsTargetPaysTheCurrentPart) {
    fs->Init();
    // Init leaves only the target of part 0 active, so this one is switched on by hand and moved
    // 10 to the right of the gun, where a yaw of 90 points.
    part(2).targetObj->setActive(true);
    part(2).targetObj->node().setPosition(rig.camPoint->position() + glm::vec3(10.f, 0.f, 0.f));
    control(1000.f);
    rig.body->setEuler({0.f, 90.f, 0.f});
    // A new touch is needed after turning the body: a zero drag brings back the yaw taken at the
    // start of the touch, which was still 0.
    fs->StartTouch();
    update();
    EXPECT_FLOAT_EQ(item().currentPrice, 99.5f);
    EXPECT_EQ(item().partArrNumb, 0);
}

TEST_F(ShootingTest, AMissPulsesTheCurrentOutlineRed) {
    fs->Init();
    control(1000.f);
    // A hit comes first to turn the outline green, because it is red from Init and the miss below
    // would otherwise prove nothing.
    update();
    EXPECT_EQ(part(0).myObject->get<engine::Outline>()->color, kGreen);
    rig.body->setEuler({0.f, 180.f, 0.f});
    fs->StartTouch();
    update();
    EXPECT_EQ(part(0).myObject->get<engine::Outline>()->color, kRed);
    EXPECT_TRUE(part(0).myObject->get<myHighlightController>()->pulse);
    EXPECT_FLOAT_EQ(item().currentPrice, 99.5f);
}

TEST_F(ShootingTest, LookingAtTheFigureIgnoresHorizontalDrags) {
    fs->lookAtGirl = true;
    fs->Init();
    control(1000.f);
    // Without lookAtGirl this drag would turn the body by about 83 degrees, as 540 pixels make 90.
    fs->TouchUpdate({500.f, 0.f});
    EXPECT_NEAR(engine::deltaAngle(0.f, rig.body->euler().y), 0.f,
                1e-3f);  // the figure is straight ahead
    // Turning the body away first shows that the update actively points it back at the figure and
    // does not merely leave it alone.
    rig.body->setEuler({0.f, 30.f, 0.f});
    fs->TouchUpdate({-500.f, 0.f});
    EXPECT_NEAR(engine::deltaAngle(0.f, rig.body->euler().y), 0.f, 1e-3f);
    fs->lookAtGirl = false;
    fs->TouchUpdate({540.f, 0.f});
    EXPECT_NEAR(rig.body->euler().y, 90.f, 1e-3f);
}

// Here a touch needs control, and the body keeps the turn it shot with.
TEST_F(ShootingTest, AfterTheEndATouchDoesNothingAndTheBodyKeepsItsTurn) {
    fs->Init();
    // 0.4 is less than one drain of 0.5, so a single update empties the load.
    control(0.4f);
    update();  // the last 0.4 goes
    EXPECT_FALSE(fs->underControl);
    EXPECT_FALSE(rig.spray->emitting);
    rig.body->setEuler({0.f, 30.f, 0.f});
    frames(30);
    EXPECT_NEAR(rig.body->euler().y, 30.f, 1e-3f);
    fs->StartTouch();
    EXPECT_FALSE(rig.spray->emitting);
    // Had the touch been accepted, the starting yaw would now be 30, the angle of the body.
    EXPECT_FLOAT_EQ(fs->startYEul, 0.f);
}

TEST_F(ShootingTest, ACollectionAuthoredOwnedEndsAtTheFirstUpdate) {
    fs->Init();
    item().owned = true;
    // With 1000 loaded the end cannot come from money running out, only from the collection being
    // owned.
    control(1000.f);
    update();
    EXPECT_FALSE(fs->underControl);
    EXPECT_EQ(h->myState, hero::State::finish);
}

TEST_F(ShootingTest, StartingPosesFollowThePartsAlreadyBought) {
    // How many parts are bought before Init, the poses expected on the figure and the item after
    // it, and whether the body is turned straight ahead.
    struct Pose {
        int open, figure, item;
        bool straight;
    };
    constexpr int kLeft = 7;  // a pose no row sets: what the figure and the item held before
    // These differ from the poses set by a purchase: buying part 2 in play puts the item in 3,
    // while a level that starts with three parts bought puts it in 2.
    const Pose poses[] = {{0, 0, 0, false}, {1, 0, 1, false}, {2, 1, 9, true},
                          {3, 1, 2, true},  {4, 1, 3, true},  {5, kLeft, kLeft, false}};
    // Six parts, so that five bought is still an unfinished collection; a complete one would start
    // over from part 0.
    std::vector<int> prices{10, 10, 10, 10, 10, 10};
    for (const auto& p : poses) {
        SCOPED_TRACE(p.open);
        pm->finishItemsOpen = p.open;
        pm->lastItemMoneySpend = 0;
        finishShooting& f = build("pose" + std::to_string(p.open), {0.f, 0.f, 300.f}, prices);
        // The yaw of 40 tells the two outcomes apart: Init either turns the body to 0 or leaves
        // it, and the starting yaw for drags matches the body in both cases.
        rig.body->setEuler({0.f, 40.f, 0.f});
        girl->myAnim->setInteger("animInt", kLeft);
        itemAnim->setInteger("animInt", kLeft);
        f.Init();
        EXPECT_EQ(girl->myAnim->getInteger("animInt"), p.figure);
        EXPECT_EQ(itemAnim->getInteger("animInt"), p.item);
        EXPECT_NEAR(rig.body->euler().y, p.straight ? 0.f : 40.f, 1e-3f);
        EXPECT_NEAR(f.startYEul, p.straight ? 0.f : 40.f, 1e-3f);
    }
}

// An item's kiss clip ends in its event, which puts the item in the pose of its current part.
TEST_F(ShootingTest, TheKissEventSetsTheItemsPoseOnTheChosenFinish) {
    chooseThisFinish();
    auto* ga = itemObj->get<finishGirlAnim>();
    auto kiss = std::make_shared<engine::AnimatorController>();
    kiss->states = {{"part", "Part", true, 1.f, 0.f, {}}, {"kiss", "Kiss", false, 1.f, 0.5f, {}}};
    kiss->transitions = {{"", "kiss", "animInt", 1, false, 0.f},
                         {"", "part", "animInt", 2, false, 0.f}};
    kiss->events = {{"Kiss", 0.5f, "FinishKiss"}};
    itemAnim->controller = kiss;
    fs->Init();
    control(1000.f);
    item().currentPrice = 0.f;
    update();  // part 0 bought: the kiss (1) plays
    frames(1);
    // Changed after the purchase so that the pose set by the event, 2, differs from the kiss pose,
    // 1, already held.
    item().partArrNumb = 2;  // the pose to come back to
    // With the frame above this makes 30 frames, or 0.5 s, when the event is just due; the two
    // frames that follow carry the clip past it.
    frames(29);
    EXPECT_EQ(itemAnim->getInteger("animInt"), 1);
    frames(2);
    EXPECT_EQ(itemAnim->getInteger("animInt"), 2);
    ga->FinishSpin();
    EXPECT_EQ(itemAnim->getInteger("animInt"), 2);
}

TEST_F(ShootingTest, TheFigureWalksBetweenItsStances) {
    girl->moveTime = 0.5f;
    engine::Animator& a = *girl->myAnim;
    // Walking right plays 4 and ends in 3 or 1 depending on the argument; walking left plays 5 and
    // ends in 2 or 0. The 31 frames below just outlast the 0.5 s move.
    girl->StayRigght(true);
    EXPECT_EQ(a.getInteger("animInt"), 4);
    EXPECT_TRUE(girl->inMove);
    frames(31);
    EXPECT_EQ(girl->myState, girlPrefab::State::right);
    EXPECT_FALSE(girl->inMove);
    EXPECT_EQ(a.getInteger("animInt"), 3);
    girl->StayRigght(false);  // already right: only the foot changes
    EXPECT_EQ(a.getInteger("animInt"), 1);
    girl->StayRigght(false);
    // Three sets so far: the walk, the arrival and the change of foot. Asking again for the stance
    // already held adds none.
    EXPECT_EQ(a.setCount(), 3);
    girl->StayLeft(false);
    EXPECT_EQ(a.getInteger("animInt"), 5);
    // Ends the walk by a direct call instead of waiting out moveTime; the figure then counts as
    // standing left, so the next StayLeft changes the pose without a walk.
    girl->FinishMoveLeft();
    EXPECT_EQ(a.getInteger("animInt"), 0);
    girl->StayLeft(true);
    EXPECT_EQ(a.getInteger("animInt"), 2);
}

}  // namespace
