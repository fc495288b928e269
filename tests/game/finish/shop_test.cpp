// The finish line and the shop finish: planning, walking from stand to stand, spending, the
// camera's finish view and the saved gift counter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/look/ParticleEmitter.h"
#include "game/finish/finishShop.h"
#include "game/finish/finishTrigger.h"
#include "game/finish/shopRow.h"
#include "game/flow/levelPrefab.h"
#include "game/flow/myDataFunc.h"
#include "game/hero/banknot.h"
#include "support/TrackFixture.h"
#include "support/heroInspector.h"

namespace {

// Builds a one-level shop world for the tests and gives them short ways to drive and inspect it. A
// test first calls prepare with the size of the hero's stack, then build with the stand prices.
// Crossing the line makes the shop plan which gifts the stack can pay for, and the hero then
// walks, pays and wins as frames are stepped. The saved gift counter lives in the player manager,
// and the save goes to a folder of the test's own.
struct ShopFixture : TrackFixture {
    playerManager* pm = nullptr;
    myDataFunc* data = nullptr;
    finishShop* shop = nullptr;
    finishTrigger* line = nullptr;
    std::string dir;

    void SetUp() override {
        TrackFixture::SetUp();
        dir = (std::filesystem::temp_directory_path() /
               ("shop-" + std::to_string(::getpid()) + "-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
                  .string();
        // The process id and test name keep runs side by side apart; clearing the folder keeps a
        // save left by an earlier run from being read as this test's progress.
        std::filesystem::remove_all(dir);
        world.storage.setDirectory(dir);
        pm = playerManager::Instance.get();
        engine::Object& saves = world.scene.create("saves");
        data = &saves.add<myDataFunc>();
        data->defaultData =
            R"({"mainLevel":0,"money":0,"finishItemsOpen":0,"lastItemMoneySpend":0})";
        settings->finishCamPosIn = {6.f, 8.f, -6.f};
        settings->finishCamEulIn = {30.f, -40.f, 0.f};
        settings->finishCamPosOut = {10.f, 14.f, -10.f};
        settings->finishCamEulOut = {35.f, -20.f, 0.f};
        settings->stackCountFinishZoomOut = 300.f;
    }
    void TearDown() override {
        world.storage.flush();  // the last save is written before its directory goes
        std::filesystem::remove_all(dir);
    }

    // A shop level whose stands cost the given prices in banknotes, its finish line at z 10.
    void build(std::vector<int> prices) {
        engine::Object& lvl = world.scene.create("level");
        levelPrefab& lp = lvl.add<levelPrefab>();
        engine::Object& finish = place("templates/finish/shop.json", {0.f, 0.f, 10.f});
        finish.node().setParent(&lvl.node(), true);
        shop = finish.getInChildren<finishShop>();
        line = finish.getInChildren<finishTrigger>();
        shop->myShopItems.resize(prices.size());
        for (std::size_t i = 0; i < prices.size(); ++i)
            shop->myShopItems[i].myHeigh = static_cast<float>(prices[i]) * settings->banknotHeight;
        lp.myFinishType = levelPrefab::FinishType::shop;
        lp._finishShop = shop;
        lm->_levelPrefab = &lp;
        // This frame must come before Init, because loading the save overwrites finishItemsOpen. A
        // test that wants another count has to set it after build.
        frames(1);  // the save file is read
        lp.Init();
    }
    float standZ(int i) {
        return shop->myShopItems[static_cast<std::size_t>(i)].standObj->node().position().z;
    }
    // The hero runs through the finish line: in, then out.
    void crossLine() {
        putHero({0.f, 0.f, 10.f});
        putHero({0.f, 0.f, 12.f});
    }
    bool bought(int i) {
        const ShopItemSerialize& it = shop->myShopItems[static_cast<std::size_t>(i)];
        // A bought stand shows in three ways together: the gift has its own material back, and
        // both the price picture and the price text are hidden.
        return it.giftRenderer->material == it.originalMaterial && !it.textImage->activeSelf() &&
               !it.hightText->object().activeSelf();
    }
};

}  // namespace

// From 100, the 50 is bought and leaves 50; 200 is too dear and is passed over; 30 still fits and
// leaves 20. The plan therefore holds stands 0 and 2.
TEST_F(ShopFixture, PlanSkipsAStandDearerThanWhatIsLeftAndBuysALaterCheaperOne) {
    prepare(100);
    build({50, 200, 30});
    ASSERT_TRUE(shop->GetAnyGift());
    ASSERT_EQ(shop->availableGifts.size(), 2u);
    EXPECT_EQ(shop->availableGifts[0].allItemsArrNumb, 0);
    EXPECT_EQ(shop->availableGifts[1].allItemsArrNumb, 2);
}

TEST_F(ShopFixture, HeroWalksToEachPlannedStandPaysThereAndWins) {
    prepare(100);
    build({50, 200, 30});
    EXPECT_EQ(shop->myShopItems[1].hightText->text, "200");
    h->SetState(hero::State::move);
    engine::Log::startCapture();
    crossLine();
    EXPECT_TRUE(h->inGates);
    EXPECT_TRUE(line->confetiObj->activeSelf());
    ASSERT_EQ(h->myState, hero::State::finishMove);
    // The hero's stopping point is one unit past the stand, not level with it.
    EXPECT_FLOAT_EQ((h->*heroInspector::finishZPos), standZ(0) + 1.f);

    // The guard is shared by the three waiting loops, so 600, 1200 and 1800 are running totals of
    // frames. A walk that stalls ends in a failed check instead of a hang.
    int guard = 0;
    while (h->count() == 100 && guard++ < 600) frames(1);
    EXPECT_EQ(h->count(), 50);
    EXPECT_GE(h->node().position().z, standZ(0) + 1.f);
    EXPECT_EQ(pm->finishItemsOpen, 1);
    EXPECT_TRUE(bought(0));
    EXPECT_TRUE(shop->myShopItems[0].forceFieldObj->activeSelf());

    while (h->count() == 50 && guard++ < 1200) frames(1);
    EXPECT_EQ(h->count(), 20);
    EXPECT_GE(h->node().position().z, standZ(2) + 1.f);
    EXPECT_FALSE(bought(1)) << "the dear stand is walked past";
    // The counter is the index of the last bought stand plus one, not the number of purchases: two
    // gifts were bought, but the skipped stand 1 is counted too.
    EXPECT_EQ(pm->finishItemsOpen, 3);
    EXPECT_FALSE(shop->myShopItems[0].forceFieldObj->activeSelf());

    while (gm->myState != gameManager::State::win && guard++ < 1800) frames(1);
    EXPECT_EQ(gm->myState, gameManager::State::win);
    EXPECT_EQ(h->myState, hero::State::finish);
    const auto lines = engine::Log::stopCapture();
    EXPECT_TRUE(engine::Log::contains("DELAY CHECK STOP FINISH arrNumb 0 count 2") ||
                std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
                    return l.find("DELAY CHECK STOP FINISH arrNumb 0 count 2") != std::string::npos;
                }));
    EXPECT_EQ(*world.storage.read(data->filePath),
              R"({"mainLevel":1,"money":0,"finishItemsOpen":3,"lastItemMoneySpend":0})");
}

TEST_F(ShopFixture, ATapOnTheWayBuysEveryPlannedGiftAtOnceAndWinsASecondLater) {
    prepare(100);
    build({50, 200, 30});
    h->SetState(hero::State::move);
    crossLine();
    ASSERT_EQ(h->myState, hero::State::finishMove);
    frames(5);
    world.input.press({540.f, 900.f});
    frames(1);
    world.input.release();
    EXPECT_EQ(h->myState, hero::State::finish);
    // Both planned gifts are paid for in the frame of the tap: 100 - 50 - 30 = 20.
    EXPECT_EQ(h->count(), 20);
    EXPECT_TRUE(bought(0));
    EXPECT_TRUE(bought(2));
    EXPECT_FALSE(bought(1));
    EXPECT_EQ(pm->finishItemsOpen, 3);
    engine::Log::startCapture();
    // At 60 frames a second, 62 frames is just over the one-second wait before the win.
    frames(62);
    EXPECT_EQ(gm->myState, gameManager::State::win);
    frames(120);  // the move on to the next stand was cut short, not left to fire later
    EXPECT_FALSE(engine::Log::contains("DELAY CHECK STOP FINISH"));
    EXPECT_FALSE(engine::Log::contains("GAME ALREADY"));
    engine::Log::stopCapture();
}

TEST_F(ShopFixture, TheRowClosesUpBehindTheGiftsBoughtBefore) {
    prepare(100);
    build({20, 40, 70, 100, 130});
    shopRow* row = shop->object().get<shopRow>();
    ASSERT_TRUE(row);
    const float first = standZ(0);
    pm->finishItemsOpen = 3;  // as a later level reads it from the save
    // Clearing the flag makes the row lay itself out again on the next frame, now with three gifts
    // counted as bought.
    row->arranged = false;
    frames(1);
    for (int i = 1; i < 3; ++i) EXPECT_NEAR(standZ(i) - standZ(i - 1), row->boughtStep, 1e-4f) << i;
    EXPECT_NEAR(standZ(3) - standZ(2), row->boughtStep, 1e-4f)
        << "the first gift to buy follows close";
    EXPECT_NEAR(standZ(4) - standZ(3), 3.5f, 1e-4f) << "the rest keep their authored spacing";
    EXPECT_NEAR(standZ(0), first, 1e-4f);
}

TEST_F(ShopFixture, StackTooSmallForEveryStandCoastsToAWinAfterASecond) {
    prepare(20);
    build({50, 200, 30});
    h->SetState(hero::State::move);
    crossLine();
    EXPECT_EQ(h->myState, hero::State::finish);
    // 50 frames is about 0.83 s, too early for the win; the 12 after it bring the total to 1.03 s.
    frames(50);
    EXPECT_NE(gm->myState, gameManager::State::win);
    frames(12);
    EXPECT_EQ(gm->myState, gameManager::State::win);
    EXPECT_EQ(h->count(), 20);
}

TEST_F(ShopFixture, StandsBoughtInEarlierLevelsShowBoughtAndAreNotPlanned) {
    prepare(500);
    pm->finishItemsOpen = 3;
    build({50, 200, 30});
    pm->finishItemsOpen = 3;  // the save file read on the first frame had 0
    // The Init inside build ran with a counter of 0, so the stands have to be set up again from 3.
    shop->Init();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(bought(i)) << i;
    // The stack of 500 could pay for all three stands (280), so the empty plan comes from the
    // counter and not from a lack of money.
    EXPECT_FALSE(shop->GetAnyGift());
}

TEST_F(ShopFixture, SpendingMoreThanTheStackEmptiesItWithinASecondAndAHalf) {
    prepare(10);
    build({50});
    // Handles turn false once their banknote is destroyed, so they can still be tested after the
    // stack has let go of it.
    std::vector<engine::Handle<banknot>> notes;
    for (auto& b : h->myBanknots) notes.emplace_back(b.get());
    h->SpendMoneyOnFinish(25);
    EXPECT_EQ(h->count(), 0);
    EXPECT_EQ(h->moneyFontanObj->getInChildren<engine::ParticleEmitter>(true)->material,
              level->myMoneys[0].particleMaterial);
    // 91 frames is 1.52 s, just past the 1.5 s over which the spent banknotes leave.
    frames(91);
    for (auto& b : notes) EXPECT_FALSE(b);
}

// The count drops at once, but the four spent banknotes, indices 9 down to 6, leave one by one at
// 1.5 / 4 s steps: 0.375, 0.75, 1.125 and 1.5 s.
TEST_F(ShopFixture, SpendingTakesTheTopFirstAndTheLowestLast) {
    prepare(10);
    build({50});
    engine::Handle<banknot> top = h->myBanknots[9].get();
    engine::Handle<banknot> lowest = h->myBanknots[6].get();
    h->SpendMoneyOnFinish(4);
    EXPECT_EQ(h->count(), 6);
    frames(23);  // 0.383 s: just past 1.5 / 4
    EXPECT_FALSE(top);
    EXPECT_TRUE(lowest);
    frames(63);  // 1.43 s: the lowest spent banknote leaves at 1.5 s, not before
    EXPECT_TRUE(lowest);
    frames(5);
    EXPECT_FALSE(lowest);
}

// A gift that costs exactly what is left is still bought.
TEST_F(ShopFixture, PlanBuysAGiftCostingExactlyWhatIsLeft) {
    // After the 60 exactly 40 is left, so the second gift passes only if the comparison allows
    // equality.
    prepare(100);
    build({60, 40});
    ASSERT_TRUE(shop->GetAnyGift());
    EXPECT_EQ(shop->availableGifts.size(), 2u);
}

TEST_F(ShopFixture, FinishViewWidensWithTheStackLeft) {
    struct Case {
        int stack;
        float t;
    };
    // The blend runs from 0 at a stack of 100 to 1 at the 300 set in SetUp, so 200 gives (200 -
    // 100) / 200 = 0.5.
    for (Case c : {Case{100, 0.f}, Case{300, 1.f}, Case{200, 0.5f}}) {
        SCOPED_TRACE(c.stack);
        h->myBanknots.clear();
        prepare(c.stack);
        // The level is built once and kept for all cases. A price of 1000 is beyond every stack
        // here, so nothing is spent and the view depends on the full stack.
        if (!shop) build({1000});
        // Crossing the line sets this flag, so it is cleared to let each case cross as if for the
        // first time.
        h->inGates = false;
        h->SetState(hero::State::move);
        crossLine();
        frames(125);
        const glm::vec3 pos =
            engine::lerp(settings->finishCamPosIn, settings->finishCamPosOut, c.t);
        EXPECT_TRUE(vecNear(cam->camNode()->localPosition(), pos, 1e-3f));
        const glm::vec3 eul =
            engine::lerp(settings->finishCamEulIn, settings->finishCamEulOut, c.t);
        const glm::vec3 got = cam->camNode()->localEuler();
        // Angles are compared by their shortest difference, since -40 and 320 degrees are the same
        // turn.
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(engine::deltaAngle(got[axis], eul[axis]), 0.f, 1e-2f) << axis;
        removeHero();
    }
}

TEST_F(ShopFixture, ShootingRangeLineStoresTheStackAndEntersTheShooterOnce) {
    prepare(40);
    build({50});
    line->_finishType = levelPrefab::FinishType::fps;
    // The hero is already in the shooter state before crossing, so a logged change to it would
    // mean that the line entered it a second time.
    h->SetState(hero::State::shooter);
    engine::Log::startCapture();
    crossLine();
    const auto lines = engine::Log::stopCapture();
    EXPECT_EQ(lm->finishBanknotsCount, 40);
    for (const auto& l : lines) EXPECT_EQ(l.find("HERO SET STATE shooter"), std::string::npos);
}

TEST_F(ShopFixture, MoveNearGiftOpensThePlannedGiftsInTurnThenBlocks) {
    prepare(100);
    build({50, 200, 30});
    ASSERT_TRUE(shop->GetAnyGift());
    shop->MoveNearGift();
    EXPECT_EQ(h->count(), 50);
    EXPECT_EQ(pm->finishItemsOpen, 1);
    shop->MoveNearGift();
    EXPECT_EQ(h->count(), 20);
    // The shop blocks itself as the last planned gift is opened, which is why the third call
    // leaves the stack at 20.
    EXPECT_TRUE(shop->block);
    shop->MoveNearGift();
    EXPECT_EQ(h->count(), 20);
}

TEST_F(ShopFixture, MoveNearGiftWithNothingPlannedOpensNothing) {
    prepare(5);
    build({50});
    EXPECT_FALSE(shop->GetAnyGift());
    // With an empty plan the first call goes straight to blocking, and neither the stack nor the
    // counter changes.
    shop->MoveNearGift();
    EXPECT_EQ(h->count(), 5);
    EXPECT_EQ(pm->finishItemsOpen, 0);
    EXPECT_TRUE(shop->block);
}
