// The shooting range: set-up, aiming, the drain of loaded money and prices, purchases in row and
// single mode, the single end of the shooting, and the hero's walk to the gun and loading.
#include <gtest/gtest.h>

#include "engine/look/Renderer.h"
#include "game/finish/finishShootingRange.h"
#include "game/hero/heroHand.h"
#include "support/FinishFixture.h"

namespace {

struct RangeTest : FinishFixture {
    finishShootingRange* range = nullptr;
    Rig rig{};
    std::vector<engine::Object*> items;  // row items, hit volumes on layer 20
    std::vector<engine::Object*> tags;

    void SetUp() override {
        FinishFixture::SetUp();
        engine::Object& o = child(*levelRoot, "range", {0.f, 0.f, 100.f});
        range = &o.add<finishShootingRange>();
        rig = buildRig(o, {0.f, 0.f, 0.f});
        range->capsuleHero = rig.body;
        range->camParent = rig.camPoint;
        range->weaponObj = rig.gun;
        range->handPoint = rig.handPoint;
        range->moneyParticle = rig.spray;
        range->armorText = rig.armor;
        range->reduceSpeed = 30.f;  // 0.5 a frame
        lp->myFinishType = levelPrefab::FinishType::fps;
        lp->_finishShootingRange = range;
    }

    // Row items at yaw -45, 0 and +45 from the body, 10 units away.
    void rowOf(std::vector<int> prices) {
        const glm::vec3 eye = rig.camPoint->position();
        for (std::size_t i = 0; i < prices.size(); ++i) {
            const float yaw = glm::radians(-45.f + 45.f * static_cast<float>(i));
            engine::Object& t =
                target("item" + std::to_string(i),
                       eye + 10.f * glm::vec3(std::sin(yaw), 0.f, std::cos(yaw)), 20, true);
            engine::Object& tag = child(t, "tag", {0.f, 2.f, 0.f});
            ShootingRangeItemsSerialize item;
            item.myCollider = t.get<finishItemCollider>();
            item.myPrice = prices[i];
            item.textObj = &tag;
            item.countText = &tag.add<engine::TextLabel>();
            item.progressImage = &tag.add<engine::FillImage>();
            item.particleObj = &child(t, "burst", {});
            item.particleObj->setActive(false);
            range->myItems.push_back(item);
            items.push_back(&t);
            tags.push_back(&tag);
        }
    }

    // Turns the body to face world point p and starts a touch there.
    void aimAt(glm::vec3 p) {
        rig.body->setEuler({0.f, yawTo(rig.camPoint->position(), p), 0.f});
        range->StartTouch();
    }
    void aimAway() {
        rig.body->setEuler({0.f, 180.f, 0.f});
        range->StartTouch();
    }

    void control(float armor) {
        range->StartControl();
        range->myArmor = armor;
    }
};

// Whatever the load, it drains at the authored rate: a tall stack buys more, for longer.
TEST_F(RangeTest, TheLoadIsSpentAtTheAuthoredRateWhateverItsSize) {
    rowOf({40, 40, 40});
    range->Init();
    for (const float load : {30.f, 300.f, 3000.f}) {
        range->reduceSpeed = 30.f;
        control(load);
        frames(1);
        aimAway();
        range->TouchUpdate({0.f, 0.f});
        EXPECT_NEAR(load - range->myArmor, 30.f * kFrame, 1e-3f) << load;
    }
}

TEST_F(RangeTest, InitSetsRowPricesAndHidesTheArmourLabel) {
    rowOf({40, 70});
    range->myItems[1].myCollider->myArrNumb = 9;
    range->Init();
    EXPECT_FALSE(rig.armor->object().activeSelf());
    EXPECT_FALSE(rig.spray->emitting);
    for (int i = 0; i < 2; ++i) {
        const auto& item = range->myItems[static_cast<std::size_t>(i)];
        EXPECT_EQ(item.allItemsArrNumb, i);
        EXPECT_EQ(item.myCollider->myArrNumb, i);
        EXPECT_FLOAT_EQ(item.currentPrice, static_cast<float>(item.myPrice));
        EXPECT_EQ(item.countText->text, i == 0 ? "40" : "70");
        EXPECT_FLOAT_EQ(item.progressImage->fillAmount, 0.f);
    }
}

TEST_F(RangeTest, PriceDrainsUnderTheAimAndAnItemIsTakenOnTheHitAfterItRunsOut) {
    rowOf({40, 40, 40});
    range->Init();
    control(100.f);
    frames(1);
    aimAt(items[1]->node().position());
    engine::Log::startCapture();
    range->TouchUpdate({0.f, 0.f});
    EXPECT_TRUE(engine::Log::contains("SHOOTING AT item1"));
    engine::Log::stopCapture();
    auto& item = range->myItems[1];
    EXPECT_FLOAT_EQ(item.currentPrice, 39.5f);
    EXPECT_FLOAT_EQ(range->myArmor, 99.5f);
    EXPECT_EQ(rig.armor->text, "100");  // 99.5 rounds to the even neighbour
    EXPECT_NEAR(item.progressImage->fillAmount, 0.5f / 40.f, 1e-6f);
    EXPECT_TRUE(rig.spray->emitting);

    // 0.2 left and a 0.5 drain: the price shows 0 (from -0.3) and the item is not yet bought.
    // A fast rate's drain takes it further below 0 in a frame; the tag still reads 0, not -2.
    item.currentPrice = 0.2f;
    range->reduceSpeed = 150.f;
    range->TouchUpdate({0.f, 0.f});
    EXPECT_EQ(item.countText->text, "0");
    item.currentPrice = 0.2f;
    range->reduceSpeed = 30.f;
    range->TouchUpdate({0.f, 0.f});
    EXPECT_NEAR(item.currentPrice, -0.3f, 1e-5f);
    EXPECT_EQ(item.countText->text, "0");
    EXPECT_FALSE(item.owned);
    EXPECT_FLOAT_EQ(item.progressImage->fillAmount, 1.f);

    range->TouchUpdate({0.f, 0.f});
    EXPECT_TRUE(item.owned);
    EXPECT_FALSE(items[1]->activeSelf());
    EXPECT_FALSE(tags[1]->activeSelf());
    EXPECT_TRUE(item.particleObj->activeSelf());
    EXPECT_NEAR(item.currentPrice, -0.3f, 1e-5f);  // taking it costs nothing more
    // The item is gone from the ray: the next update hits nothing and pays nothing.
    const float armor = range->myArmor;
    range->TouchUpdate({0.f, 0.f});
    EXPECT_FLOAT_EQ(range->myArmor, armor - 0.5f);
    EXPECT_TRUE(range->underControl);
}

TEST_F(RangeTest, DragTurnsTheBodyAndTiltsTheCameraPoint) {
    rowOf({40});
    range->Init();
    control(100.f);
    frames(1);
    rig.body->setEuler({0.f, 10.f, 0.f});
    rig.camPoint->setLocalEuler({5.f, 0.f, 0.f});
    range->StartTouch();
    EXPECT_FLOAT_EQ(range->startYEul, 10.f);
    EXPECT_NEAR(range->startXEul, 5.f, 1e-4f);
    // Half the screen to the right and up: 90 degrees right, 60 degrees up.
    range->TouchUpdate({540.f, 960.f});
    EXPECT_NEAR(rig.body->euler().y, 100.f, 1e-3f);
    EXPECT_NEAR(engine::deltaAngle(0.f, rig.camPoint->localEuler().x), -55.f, 1e-3f);
    range->TouchUpdate({-270.f, -480.f});
    EXPECT_NEAR(rig.body->euler().y, 325.f, 1e-3f);  // -35
    EXPECT_NEAR(rig.camPoint->localEuler().x, 35.f, 1e-3f);
    range->StopTouch();
    EXPECT_FLOAT_EQ(range->startYEul, 0.f);
    EXPECT_FALSE(rig.spray->emitting);
}

TEST_F(RangeTest, ThirdItemBoughtWithMoneyLeftAndMoneyRunningOutInOneUpdateEndOnce) {
    rowOf({40, 40, 40});
    range->Init();
    control(0.4f);
    frames(1);
    range->myItems[0].owned = true;
    range->myItems[2].owned = true;
    range->myItems[1].currentPrice = 0.f;
    aimAt(items[1]->node().position());
    engine::Log::startCapture();
    range->TouchUpdate({0.f, 0.f});  // buys the third item and drains the last 0.4
    EXPECT_EQ(logCount("HERO SET STATE finish"), 1);
    EXPECT_FALSE(range->underControl);
    range->TouchUpdate({0.f, 0.f});
    range->FinishSoot();
    EXPECT_EQ(logCount("HERO SET STATE finish"), 1);
    engine::Log::stopCapture();
    EXPECT_EQ(h->myState, hero::State::finish);
    // The spray restarted on the ending update; lifting the finger stops it.
    EXPECT_TRUE(rig.spray->emitting);
    range->StopTouch();
    EXPECT_FALSE(rig.spray->emitting);
    // The body turns back to straight ahead.
    rig.body->setLocalEuler({0.f, 30.f, 0.f});
    frames(30);
    EXPECT_NEAR(engine::deltaAngle(0.f, rig.body->localEuler().y), 0.f, 1e-3f);
}

// The touch subscriptions stay until the scene reloads: a new touch after the end still
// switches the spray on, while the drag no longer turns the body.
TEST_F(RangeTest, AfterTheEndATouchStillSprays) {
    rowOf({40});
    range->Init();
    control(0.4f);
    frames(1);
    aimAway();
    range->TouchUpdate({0.f, 0.f});  // the last 0.4 goes
    EXPECT_FALSE(range->underControl);
    range->StopTouch();
    frames(30);
    rig.body->setEuler({0.f, 20.f, 0.f});
    range->StartTouch();
    EXPECT_TRUE(rig.spray->emitting);
    EXPECT_FLOAT_EQ(range->startYEul, 20.f);
    range->TouchUpdate({540.f, 0.f});
    EXPECT_NEAR(rig.body->euler().y, 20.f, 1e-3f);
}

TEST_F(RangeTest, AThreeItemRowEndsInTheUpdateTheLastIsBought) {
    rowOf({40, 40, 40});
    range->Init();
    control(100.f);
    frames(1);
    for (int i = 0; i < 3; ++i) range->myItems[static_cast<std::size_t>(i)].currentPrice = 0.f;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(range->underControl);
        aimAt(items[static_cast<std::size_t>(i)]->node().position());
        range->TouchUpdate({0.f, 0.f});
    }
    EXPECT_FALSE(range->underControl);
    EXPECT_EQ(h->myState, hero::State::finish);
    EXPECT_GT(range->myArmor, 90.f);
}

TEST_F(RangeTest, SingleFigureBuysItsPartsInOrderAndEndsWithTheLast) {
    range->singleItem = true;
    engine::Object& figure =
        target("figure", rig.camPoint->position() + glm::vec3(0.f, 0.f, 10.f), 21, false);
    auto& anim = figure.add<engine::Animator>();
    range->myItem.myAnim = &anim;
    engine::Object& label = child(figure, "label", {0.f, 3.f, 0.f});
    range->myItem.countText = &label.add<engine::TextLabel>();
    range->myItem.progressImage = &label.add<engine::FillImage>();
    range->myItem.particleObj = &child(figure, "burst", {});
    for (int i = 0; i < 4; ++i) {
        ClothesSerialize part;
        part.myObject = &child(figure, "part" + std::to_string(i), {});
        part.targetObj = &child(figure, "target" + std::to_string(i), {});
        part.targetObj->setActive(false);
        child(*part.targetObj, "marker", {}).add<engine::SpriteRenderer>();
        part.myPrice = 10 * (i + 1);
        range->myItem.myClothes.push_back(part);
    }
    for (int i = 0; i < 2; ++i) {
        range->censureObjs.push_back(&child(figure, "censure" + std::to_string(i), {}));
        range->censureObjs.back()->setActive(false);
    }
    // Single mode still ends once every row item is owned: one unowned row entry keeps it going.
    range->myItems.emplace_back();
    auto& parts = range->myItem.myClothes;
    auto marker = [&](int i) {
        return parts[static_cast<std::size_t>(i)]
            .targetObj->node()
            .child(0)
            ->object()
            .get<engine::SpriteRenderer>();
    };

    range->Init();
    EXPECT_FLOAT_EQ(range->myItem.currentPrice, 10.f);
    EXPECT_EQ(range->myItem.countText->text, "10");
    EXPECT_TRUE(parts[0].targetObj->activeSelf());
    control(1000.f);
    frames(1);

    aimAway();
    range->TouchUpdate({0.f, 0.f});
    EXPECT_EQ(marker(0)->color, engine::Color(1.f, 0.f, 0.f, 1.f));
    aimAt(figure.node().position());
    range->TouchUpdate({0.f, 0.f});
    EXPECT_EQ(marker(0)->color, engine::Color(0.f, 1.f, 0.f, 1.f));
    EXPECT_FLOAT_EQ(range->myItem.currentPrice, 9.5f);

    range->myItem.currentPrice = 0.f;
    range->TouchUpdate({0.f, 0.f});  // part 0 bought: part 1 is current
    EXPECT_EQ(range->myItem.partArrNumb, 1);
    EXPECT_FALSE(parts[0].myObject->activeSelf());
    EXPECT_FALSE(parts[0].targetObj->activeSelf());
    EXPECT_TRUE(parts[1].targetObj->activeSelf());
    EXPECT_EQ(anim.getInteger("animInt"), 10);
    EXPECT_FALSE(range->censureObjs[0]->activeSelf());
    EXPECT_TRUE(range->myItem.particleObj->activeSelf());

    range->myItem.currentPrice = 0.f;
    range->TouchUpdate({0.f, 0.f});  // part 1 bought: the figure takes the pose of part 2
    EXPECT_EQ(anim.getInteger("animInt"), 2);
    EXPECT_FALSE(range->censureObjs[0]->activeSelf());

    range->myItem.currentPrice = 0.f;
    range->TouchUpdate({0.f, 0.f});  // part 2 bought: the last part is current
    EXPECT_EQ(anim.getInteger("animInt"), 3);
    EXPECT_TRUE(range->censureObjs[0]->activeSelf());
    EXPECT_FALSE(range->censureObjs[1]->activeSelf());
    range->SetAnim();
    EXPECT_EQ(anim.getInteger("animInt"), 3);

    range->myItem.currentPrice = 0.f;
    range->TouchUpdate({0.f, 0.f});  // the last part: the figure is bought and the shooting ends
    EXPECT_EQ(anim.getInteger("animInt"), 4);
    EXPECT_TRUE(range->censureObjs[1]->activeSelf());
    EXPECT_FALSE(parts[3].myObject->activeSelf());
    EXPECT_FALSE(range->underControl);
    EXPECT_EQ(h->myState, hero::State::finish);
    frames(61);
    EXPECT_FALSE(range->myItem.particleObj->activeSelf());
}

TEST_F(RangeTest, SingleModeWithoutRowItemsEndsAtTheFirstUpdate) {
    range->singleItem = true;
    range->Init();
    control(100.f);
    frames(1);
    range->TouchUpdate({0.f, 0.f});
    EXPECT_FALSE(range->underControl);
    EXPECT_EQ(h->myState, hero::State::finish);
}

// The whole way from the finish line: walk to the gun, hand on the gun, camera into first
// person, control, firing with a held finger, the win.
struct RangeHeroTest : RangeTest {
    void SetUp() override {
        RangeTest::SetUp();
        gm->SetStartValues();
        rowOf({40, 40, 40});
        range->Init();
    }
};

TEST_F(RangeHeroTest, TheStackIsLoadedIntoTheGunAndAHeldFingerFiresIt) {
    prepare(30);
    gm->myState = gameManager::State::play;
    engine::Log::startCapture();
    h->SetState(hero::State::shooter);
    frames(60);  // 1 s: the hero stands above the gun
    EXPECT_TRUE(vecNear(h->node().position(),
                        rig.gun->node().position() + glm::vec3(0.f, 1.5f, 0.f), 1e-3f));
    EXPECT_TRUE(engine::Log::contains("CHANGE TO FPS"));
    EXPECT_TRUE(rig.armor->object().activeSelf());
    EXPECT_FLOAT_EQ(range->myArmor, 30.f);
    frames(27);  // 0.45 s into the loading: the top half has gone, the bottom half is still there
    EXPECT_FALSE(h->myBanknots[29]);
    EXPECT_FALSE(h->myBanknots[17]);
    EXPECT_TRUE(h->myBanknots[14]);
    EXPECT_TRUE(h->myBanknots[0]);
    frames(35);  // the stack has gone within 1 s; the label counted up
    EXPECT_EQ(liveNotes(), 0);
    EXPECT_EQ(h->count(), 30);  // the list keeps its entries
    EXPECT_EQ(rig.armor->text, "30");
    EXPECT_EQ(h->myHand->node().parent(), &rig.gun->node());
    EXPECT_EQ(h->myHandAnim->getInteger("animInt"), 2);
    frames(30);  // the camera has arrived
    EXPECT_TRUE(engine::Log::contains("FIN FPS MOVE"));
    EXPECT_TRUE(range->underControl);
    engine::Log::stopCapture();

    world.input.press({540.f, 960.f});
    frames(1);
    EXPECT_TRUE(rig.spray->emitting);
    frames(59);  // held still: 30 a second drains the loaded 30 in a second
    EXPECT_LE(range->myArmor, 0.f);
    EXPECT_FALSE(range->underControl);
    EXPECT_EQ(h->myState, hero::State::finish);
    const glm::vec3 stood = h->node().position();
    frames(61);
    EXPECT_EQ(gm->myState, gameManager::State::win);
    EXPECT_TRUE(vecNear(h->node().position(), stood, 1e-4f))
        << "the body stays out of the first-person view";
    EXPECT_FALSE(rig.spray->emitting);  // the win stops the spray
}

TEST_F(RangeHeroTest, AnEmptyStackLoadsNothingAndTheFirstAimingUpdateWins) {
    prepare(0);
    gm->myState = gameManager::State::play;
    h->SetState(hero::State::shooter);
    frames(60 + 90 + 5);
    ASSERT_TRUE(range->underControl);
    EXPECT_FLOAT_EQ(range->myArmor, 0.f);
    EXPECT_EQ(rig.armor->text, "0");
    world.input.press({540.f, 960.f});
    frames(1);
    EXPECT_FALSE(range->underControl);
    EXPECT_EQ(h->myState, hero::State::finish);
    frames(61);
    EXPECT_EQ(gm->myState, gameManager::State::win);
}

}  // namespace
