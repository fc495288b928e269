// The banknote stack: layout, jitter, single adds and removals, range operations, the cut lock,
// floating numbers and the squash-and-stretch.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/camera/numberPrefab.h"
#include "support/HeroFixture.h"
#include "support/heroInspector.h"

namespace {

struct HeroStackTest : HeroFixture {
    // Every banknote of the main stack at rest sits at its slot with its index as stack number.
    void expectAtRest() {
        for (int i = 0; i < h->count(); ++i) {
            ASSERT_TRUE(h->myBanknots[static_cast<std::size_t>(i)]) << "banknote " << i;
            banknot& b = note(i);
            EXPECT_EQ(b.myStackNumb, i);
            EXPECT_FALSE(b.inMove) << "banknote " << i;
            EXPECT_EQ(b.node().parent(), h->banknotsContainer.get()) << "banknote " << i;
            EXPECT_TRUE(vecNear(b.node().localPosition(), {0.f, 0.1f * static_cast<float>(i), 0.f}))
                << "banknote " << i;
        }
    }
    std::vector<numberPrefab*> floatingNumbers() {
        std::vector<numberPrefab*> out;
        h->object().getAllInChildren(out);
        return out;
    }
};

// ---- Count rules -------------------------------------------------------------------------------

struct CountRule {
    const char* name;
    int start;
    std::function<void(hero&, levelManager&)> op;
    int after;
    bool loose;
};

const CountRule kCountRules[] = {
    {"add a range", 10, [](hero& h, levelManager&) { h.AddRangeBanknots(9, 5, ""); }, 15, false},
    {"add under the lock", 10,
     [](hero& h, levelManager&) {
         h.alreadyInCut = true;
         h.AddRangeBanknots(9, 5, "");
     },
     10, false},
    {"delete from the top", 10, [](hero& h, levelManager&) { h.DeleteRangeBanknots(7, 3, "-3"); },
     7, false},
    {"delete more than all", 3, [](hero& h, levelManager&) { h.DeleteRangeBanknots(-2, 5, "-5"); },
     3, true},
    {"delete the whole stack", 4, [](hero& h, levelManager&) { h.DeleteRangeBanknots(0, 4, ""); },
     4, true},
    {"delete from the bottom", 10, [](hero& h, levelManager&) { h.DeleteStack(4); }, 6, false},
    {"delete the bottom of all", 4, [](hero& h, levelManager&) { h.DeleteStack(4); }, 4, true},
    {"multiply up", 60,
     [](hero& h, levelManager& l) {
         l.finishBanknotsCount = 50;
         h.MultyplyStack(2.f);
     },
     100, false},
    {"multiply below the count", 100,
     [](hero& h, levelManager& l) {
         l.finishBanknotsCount = 50;
         h.MultyplyStack(1.5f);
     },
     100, false},
    {"multiply to an even half", 1,
     [](hero& h, levelManager& l) {
         l.finishBanknotsCount = 2;
         h.MultyplyStack(1.25f);
     },
     2, false},
    {"cut at a height", 10, [](hero& h, levelManager&) { h.CutMyStack(5); }, 6, false},
    {"cut a band", 10, [](hero& h, levelManager&) { h.CutRangeStack(2, 3); }, 7, false},
    {"cut a band past the top", 10, [](hero& h, levelManager&) { h.CutRangeStack(8, 5); }, 8,
     false},
    {"cut a band above the stack", 10, [](hero& h, levelManager&) { h.CutRangeStack(12, 2); }, 10,
     false},
    {"cut a step", 10, [](hero& h, levelManager&) { h.CutStepStack(3); }, 7, false},
};

TEST_F(HeroStackTest, CountRules) {
    for (const CountRule& rule : kCountRules) {
        SCOPED_TRACE(rule.name);
        // A fresh hero per row.
        if (h) engine::scene().destroy(h->object());
        frames(1);
        h = spawnHero(0);
        gm->_hero = h;
        h->myState = hero::State::move;
        prepare(rule.start);
        rule.op(*h, *lm);
        EXPECT_EQ(h->count(), rule.after);
        EXPECT_EQ(h->myState == hero::State::loose, rule.loose);
        frames(150);
        if (!rule.loose) expectAtRest();
    }
}

TEST_F(HeroStackTest, MultiplyRisesOneByOneAndDoesNotCompound) {
    prepare(60);
    lm->finishBanknotsCount = 50;
    h->MultyplyStack(2.f);
    ASSERT_EQ(h->count(), 100);
    EXPECT_TRUE((h->*heroInspector::alreadyMulty));
    // Banknote 60 + k starts rising k × 0.01 s after the call (moving from the next frame).
    frames(2);
    EXPECT_GT(note(60).node().localPosition().y, 0.f);
    EXPECT_EQ(note(99).node().localPosition().y, 0.f);
    frames(60);
    EXPECT_GT(note(99).node().localPosition().y, 0.f);
    frames(30);
    h->MultyplyStack(1.5f);
    EXPECT_EQ(h->count(), 100);
}

TEST_F(HeroStackTest, DeletingEverythingKeepsTheBanknotsHoppingAway) {
    prepare(3);
    engine::Log::startCapture();
    h->DeleteRangeBanknots(3 - 5, 5, "-5");
    EXPECT_TRUE(engine::Log::contains("DDDD False"));
    EXPECT_TRUE(engine::Log::contains("Delete Range Banknots / all 3 treshold 0 raz 3"));
    EXPECT_TRUE(engine::Log::contains("CONTAINERS 0 count 0"));
    EXPECT_TRUE(engine::Log::contains("CONTAINERS 1 count 0"));
    engine::Log::stopCapture();
    EXPECT_EQ(h->myState, hero::State::loose);
    ASSERT_EQ(h->count(), 3);
    frames(30);
    EXPECT_EQ(liveNotes(), 0);  // each hopped into the hand and vanished
    EXPECT_EQ(gm->myState, gameManager::State::loose);
}

TEST_F(HeroStackTest, DeletingEverythingWithStorageInUseEmptiesTheMainStackWithoutLosing) {
    prepare(3);
    banknot& stored =
        *settings->banknotPrefab.spawn(h->banknotsContainers[0].banknotContainer.get())
             .get<banknot>();
    h->banknotsContainers[0].mySecondBanknots.emplace_back(stored);
    h->DeleteRangeBanknots(3 - 3, 3, "");
    EXPECT_NE(h->myState, hero::State::loose);
    EXPECT_EQ(h->count(), 0);
}

TEST_F(HeroStackTest, DeleteFromTheTopSlidesTheRestDownLowestFirst) {
    prepare(10);
    engine::Log::startCapture();
    h->DeleteRangeBanknots(4, 3, "-3");
    EXPECT_TRUE(engine::Log::contains("Delete Range Banknots / all 10 treshold 4 raz 3"));
    engine::Log::stopCapture();
    ASSERT_EQ(h->count(), 7);
    // Former banknotes 7, 8, 9 now hold slots 4, 5, 6 and start after 0, 0.2/3 and 0.4/3 s.
    EXPECT_EQ(note(4).myStackNumb, 4);
    EXPECT_EQ(note(6).myStackNumb, 6);
    frames(2);
    EXPECT_LT(note(4).node().localPosition().y, 0.7f);
    EXPECT_FLOAT_EQ(note(6).node().localPosition().y, 0.9f);
    frames(60);
    expectAtRest();
}

TEST_F(HeroStackTest, DeleteStackDropsTheRestAtOnce) {
    prepare(10);
    h->DeleteStack(4);
    ASSERT_EQ(h->count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(note(i).myStackNumb, i);
        EXPECT_TRUE(
            vecNear(note(i).node().localPosition(), {0.f, 0.1f * static_cast<float>(i), 0.f}));
    }
    frames(1);
    EXPECT_EQ(settings->banknotPrefab ? liveNotes() : 0, 6);
}

TEST_F(HeroStackTest, CutsLogAndDropTheCutBanknotes) {
    prepare(10);
    engine::Log::startCapture();
    h->CutMyStack(5);
    EXPECT_TRUE(engine::Log::contains("Cut My Stack / all 10 treshold 5 raz 4"));
    heroInspector::StopCut(*h);
    h->CutRangeStack(1, 2);
    EXPECT_TRUE(engine::Log::contains("Cut My Stack / all 6 treshold 1 raz 2"));
    engine::Log::stopCapture();
    EXPECT_EQ(h->count(), 4);
    frames(200);
    // Cut banknotes fell and were destroyed 2 s after they started falling.
    std::vector<banknot*> all;
    for (engine::Object* root : world.scene.roots()) root->getAllInChildren(all, true);
    EXPECT_EQ(all.size(), 4u);
    expectAtRest();
}

TEST_F(HeroStackTest, StepCutLeavesTheBottomAsSolidGroundAndLiftsTheHero) {
    prepare(10);
    const float y0 = h->node().position().y;
    const banknot* bottom = &note(0);
    h->CutStepStack(3);
    EXPECT_FALSE(h->alreadyInCut);
    EXPECT_FLOAT_EQ(h->node().position().y, y0 + 0.3f);
    EXPECT_EQ(bottom->node().parent(), nullptr);
    auto* col = bottom->node().child(0)->object().get<engine::BoxCollider>();
    ASSERT_NE(col, nullptr);
    EXPECT_TRUE(col->enabled());
    expectAtRest();
}

// ---- The cut lock ------------------------------------------------------------------------------

TEST_F(HeroStackTest, RangeAddHoldsTheLockForFourTenthsOfASecond) {
    prepare(5);
    h->AddRangeBanknots(4, 3, "+3");
    EXPECT_TRUE(h->alreadyInCut);
    h->AddRangeBanknots(7, 3, "+3");  // refused: nothing added, no floating number
    EXPECT_EQ(h->count(), 8);
    frames(23);
    EXPECT_TRUE(h->alreadyInCut);
    EXPECT_EQ(floatingNumbers().size(), 1u);
    frames(1);
    EXPECT_FALSE(h->alreadyInCut);
}

TEST_F(HeroStackTest, RangeDeleteIgnoresTheLockAndReleasesItAfterATenth) {
    prepare(10);
    h->alreadyInCut = true;
    engine::Log::startCapture();
    h->DeleteRangeBanknots(8, 2, "");
    h->DeleteRangeBanknots(6, 2, "");
    EXPECT_TRUE(engine::Log::contains("DDDD True"));
    engine::Log::stopCapture();
    EXPECT_EQ(h->count(), 6);
    frames(5);
    EXPECT_TRUE(h->alreadyInCut);
    frames(1);
    EXPECT_FALSE(h->alreadyInCut);
}

TEST_F(HeroStackTest, CutLockHolders) {
    prepare(20);
    h->CutMyStack(15);
    h->CutMyStack(5);  // locked: nothing more is cut
    EXPECT_EQ(h->count(), 16);
    h->CutRangeStack(0, 2);
    h->CutStepStack(2);
    EXPECT_EQ(h->count(), 16);
    frames(120);
    EXPECT_TRUE(h->alreadyInCut);  // until the hero leaves the height obstacle
    heroInspector::StopCut(*h);

    h->CutRangeStack(0, 2);
    frames(59);
    EXPECT_TRUE(h->alreadyInCut);
    frames(1);
    EXPECT_FALSE(h->alreadyInCut);
}

// ---- Floating numbers --------------------------------------------------------------------------

TEST_F(HeroStackTest, FloatingNumbersShowTheTextAboveTheStack) {
    prepare(10);
    h->AddRangeBanknots(9, 5, "+5");
    frames(11);
    EXPECT_TRUE(floatingNumbers().empty());
    frames(1);
    auto nums = floatingNumbers();
    ASSERT_EQ(nums.size(), 1u);
    EXPECT_EQ(nums[0]->node().parent(), &h->node());
    EXPECT_EQ(nums[0]->myText->text, "+5");
    EXPECT_EQ(nums[0]->myText->color, engine::Color(0.f, 1.f, 0.f, 1.f));
    EXPECT_NEAR(nums[0]->startY, 1.f + 0.1f * 15.f, 1e-4f);

    frames(30);
    h->DeleteRangeBanknots(15 - 4, 4, "-4");
    frames(12);
    nums = floatingNumbers();
    ASSERT_EQ(nums.size(), 2u);
    EXPECT_EQ(nums[1]->myText->text, "-4");
    EXPECT_EQ(nums[1]->myText->color, engine::Color(1.f, 0.f, 0.f, 1.f));
}

// ---- Layout, jitter, label ----------------------------------------------------------------------

TEST_F(HeroStackTest, GroupJitterPatternAndOrderOfDraws) {
    settings->banknotRandomXPosGroup = 0.5f;
    settings->banknotRandomZPosGroup = 0.3f;
    settings->banknotRandomYEulGroup = 20.f;
    engine::Random::seed(42);
    // Predicted draws: the stray gap first, then x, z and the turn of each new group.
    engine::Random::range(settings->minSingleRandom, settings->maxSingleRandom);
    glm::vec3 group[4] = {glm::vec3(0.f)};
    float turn[4] = {0.f};
    for (int g = 1; g < 4; ++g) {
        group[g].x = engine::Random::range(-0.5f, 0.5f);
        group[g].z = engine::Random::range(-0.3f, 0.3f);
        turn[g] = engine::Random::range(-20.f, 20.f);
    }
    engine::Random::seed(42);
    prepare(40);
    for (int i = 0; i < 40; ++i) {
        const int g = i <= 11 ? 0 : (i <= 21 ? 1 : (i <= 31 ? 2 : 3));
        engine::Node* m = note(i).node().child(0);
        EXPECT_TRUE(vecNear(m->localPosition(), group[g], 1e-6f)) << "banknote " << i;
        EXPECT_NEAR(engine::deltaAngle(0.f, m->localEuler().y), turn[g], 1e-3f) << "banknote " << i;
        // The jitter moves the model only, never the banknote itself.
        EXPECT_TRUE(
            vecNear(note(i).node().localPosition(), {0.f, 0.1f * static_cast<float>(i), 0.f}));
    }
    EXPECT_NE(group[1], group[2]);
}

TEST_F(HeroStackTest, GroupCountZeroDrawsANewGroupAfterEveryBanknote) {
    settings->banknotRandomXPosGroup = 0.5f;
    prepare(5);
    EXPECT_EQ(note(0).node().child(0)->localPosition(), glm::vec3(0.f));
    EXPECT_EQ(note(1).node().child(0)->localPosition(), glm::vec3(0.f));
    settings->groupCount = 0;
    h->AddRangeBanknots(4, 5, "");
    std::vector<float> xs;
    for (int i = 5; i < 10; ++i) xs.push_back(note(i).node().child(0)->localPosition().x);
    EXPECT_EQ(xs[0], 0.f);
    EXPECT_EQ(xs[1], 0.f);  // drawn after banknote 1, applies from banknote 2 on
    EXPECT_NE(xs[2], xs[3]);
    EXPECT_NE(xs[3], xs[4]);
}

TEST_F(HeroStackTest, StrayBanknotesStartAtTheAuthoredGapThenOneToFourteenApart) {
    settings->banknotRandomXPosSingle = 1.f;
    settings->minSingleRandom = 3;
    settings->maxSingleRandom = 4;
    prepare(60);
    std::vector<int> strays;
    for (int i = 0; i < 60; ++i)
        if (note(i).node().child(0)->localPosition().x != 0.f) strays.push_back(i);
    ASSERT_GE(strays.size(), 2u);
    EXPECT_EQ(strays[0], 3);
    for (std::size_t k = 1; k < strays.size(); ++k) {
        EXPECT_GE(strays[k] - strays[k - 1], 1);
        EXPECT_LE(strays[k] - strays[k - 1], 14);
    }
}

TEST_F(HeroStackTest, CountLabelClimbsWithTheStackButNotBelowItsFloor) {
    prepare(0);
    frames(300);
    EXPECT_EQ(h->myCountText->text, "0");
    EXPECT_TRUE(vecNear(h->textObj->node().localPosition(), {0.f, 1.4f, -1.7f}));

    h->textObj->node().setLocalPosition(glm::vec3(0.f));
    for (int i = 0; i < 5; ++i) heroInspector::AddBanknot(*h);
    frames(1);
    EXPECT_TRUE(vecNear(h->textObj->node().localPosition(), glm::vec3(0.f, 1.4f, -1.7f) / 12.f));
    frames(300);
    EXPECT_EQ(h->myCountText->text, "5");
    EXPECT_TRUE(vecNear(h->textObj->node().localPosition(), {0.f, 1.4f, -1.7f}));

    for (int i = 0; i < 15; ++i) heroInspector::AddBanknot(*h);
    frames(300);
    EXPECT_TRUE(vecNear(h->textObj->node().localPosition(), {0.f, 2.f, -1.7f}));
}

TEST_F(HeroStackTest, SingleAddTakesTheCurrencyAndSitsOnTop) {
    prepare(2);
    heroInspector::AddBanknot(*h);
    ASSERT_EQ(h->count(), 3);
    EXPECT_EQ(note(2).myStackNumb, 2);
    EXPECT_TRUE(vecNear(note(2).node().localPosition(), {0.f, 0.2f, 0.f}));
    EXPECT_EQ(note(2).myR->material, dollarMat);
    EXPECT_NE(note(0).myR->material, dollarMat);  // the start stack keeps the template's look
    EXPECT_EQ(note(2).node().child(0)->localPosition(), glm::vec3(0.f));  // no jitter
}

TEST_F(HeroStackTest, SingleRemovalTakesTheBottom) {
    prepare(3);
    banknot* b1 = &note(1);
    banknot* b2 = &note(2);
    heroInspector::DestroyBanknot(*h);
    ASSERT_EQ(h->count(), 2);
    EXPECT_EQ(&note(0), b1);
    EXPECT_EQ(b1->myStackNumb, 0);
    EXPECT_EQ(b2->myStackNumb, 1);
    EXPECT_TRUE(vecNear(b2->node().localPosition(), {0.f, 0.1f, 0.f}));
    frames(1);
    EXPECT_EQ(liveNotes(), 2);

    // In a currency zone the count drops and the bottom banknote stays drawn at slot 0.
    h->inCountryZone = true;
    const engine::Handle<engine::Object> first(&note(0).object()), second(&note(1).object());
    heroInspector::DestroyBanknot(*h);
    frames(1);
    EXPECT_EQ(h->count(), 1);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->activeInHierarchy());
    EXPECT_TRUE(vecNear(first->node().localPosition(), {0.f, 0.f, 0.f}));
    EXPECT_TRUE(vecNear(second->node().localPosition(), {0.f, 0.f, 0.f}));
}

TEST_F(HeroStackTest, SingleAddAndRemovalWaitForTheCurrencyFlip) {
    prepare(3);
    h->inCarusel = true;
    heroInspector::AddBanknot(*h);
    heroInspector::DestroyBanknot(*h);
    EXPECT_EQ(h->count(), 3);
    h->inCarusel = false;
    h->myBanknots.clear();
    heroInspector::DestroyBanknot(*h);  // an empty stack: nothing but the hand update
    EXPECT_EQ(h->count(), 0);
}

TEST_F(HeroStackTest, HandOpensBelowNinetyBanknotes) {
    prepare(89);
    EXPECT_EQ(h->myHandAnim->getInteger("animInt"), 1);
    heroInspector::AddBanknot(*h);
    EXPECT_EQ(h->myHandAnim->getInteger("animInt"), 0);
    heroInspector::DestroyBanknot(*h);
    (h->*heroInspector::severalStacks) = true;
    heroInspector::HandUpdate(*h);
    EXPECT_EQ(h->myHandAnim->getInteger("animInt"), 0);
}

TEST_F(HeroStackTest, SquashAndStretchWidensAndComesBackToExactlyOne) {
    prepare(4);
    h->startRoutine(
        heroInspector::ScaleBanknots(*h, 0.7f, 1.4f));  // the first step counts one frame
    frames(20);
    EXPECT_NEAR(note(0).node().localScale().x, 1.2f, 1e-4f);
    EXPECT_FLOAT_EQ(note(3).node().localScale().y, 1.f);
    frames(21);
    EXPECT_EQ(note(0).node().localScale(), glm::vec3(1.f));
    EXPECT_EQ(note(3).node().localScale(), glm::vec3(1.f));
}

}  // namespace
