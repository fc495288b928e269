// The hand: jewellery rounds raised by filled storage containers, the caption, the hand's
// material, effect and pulse, and the progress fill.
#include <gtest/gtest.h>

#include "engine/look/Renderer.h"
#include "engine/ui/Widgets.h"
#include "game/hero/heroHand.h"
#include "support/HeroFixture.h"
#include "support/heroInspector.h"

namespace {

struct HandTest : HeroFixture {
    heroHand* hand = nullptr;
    engine::MaterialRef dirt = std::make_shared<engine::Material>();
    engine::MaterialRef clean = std::make_shared<engine::Material>();
    std::vector<engine::Object*> jewels;  // one per round

    void SetUp() override {
        HeroFixture::SetUp();
        hand = h->myHand.get();
        hand->myJewerlies.clear();
        const engine::Color colors[] = {
            {0.5f, 0.5f, 0.5f, 1.f}, {1.f, 0.8f, 0.f, 1.f}, {0.f, 1.f, 1.f, 1.f}};
        const char* names[] = {"POOR", "RICH", "TYCOON"};
        for (int r = 0; r < 3; ++r) {
            engine::Object& j = world.scene.create("jewel" + std::to_string(r), &hand->node());
            jewels.push_back(&j);
            JewerlySerialize round;
            round.myRoundJewerlies.emplace_back(&j);
            round.stateName = names[r];
            round.textColor = colors[r];
            hand->myJewerlies.push_back(round);
        }
        engine::Object& caption = world.scene.create("caption");
        hand->textObj = &caption;
        hand->stateText = &caption.add<engine::TextLabel>();
        hand->progFillImage = &caption.add<engine::FillImage>();
        dirt->name = "dirt";
        clean->name = "clean";
        hand->dirtHandMat = dirt;
        hand->cleanHandMat = clean;
        settings->maxThreshold = 100;
        settings->stayTreshold = 20;
        settings->minTreshold = 10;
    }

    bool shows(int round) const {
        for (std::size_t r = 0; r < jewels.size(); ++r)
            if (jewels[r]->activeSelf() != (static_cast<int>(r) == round)) return false;
        return true;
    }
};

TEST_F(HandTest, RoundsRiseWithEachFilledContainerAndStayWhenOneComesBack) {
    h->pile = true;
    prepare(100);
    EXPECT_TRUE(shows(0));
    EXPECT_EQ(hand->stateText->text, "POOR");
    EXPECT_EQ(hand->handRender->material, dirt);
    EXPECT_LT(hand->progFillImage->fillAmount, 0.01f);  // from 0, one frame towards 100 / 800

    heroInspector::AddBanknot(*h);  // 101: container 0 fills
    frames(7);
    EXPECT_EQ(hand->curRound, 1);
    EXPECT_TRUE(shows(1));
    EXPECT_EQ(hand->stateText->text, "RICH");
    EXPECT_EQ(hand->stateText->color, engine::Color(1.f, 0.8f, 0.f, 1.f));
    EXPECT_EQ(hand->handRender->material, clean);
    EXPECT_TRUE(h->handEffectObj->activeSelf());
    EXPECT_TRUE(vecNear(h->handEffectObj->node().localPosition(), {1.5f, 1.2f, -4.f}));
    // The pulse: up to 1.4 at half of 0.7 s, back to where it was at the end.
    frames(20);
    EXPECT_GT(hand->node().localScale().x, 1.3f);
    frames(30);
    EXPECT_FLOAT_EQ(hand->node().localScale().x, 1.f);
    frames(20);
    EXPECT_FALSE(h->handEffectObj->activeSelf());

    for (int i = 0; i < 81; ++i) heroInspector::AddBanknot(*h);  // 101 again: container 1 fills
    frames(7);
    EXPECT_EQ(hand->curRound, 2);
    EXPECT_TRUE(shows(2));
    EXPECT_EQ(hand->stateText->text, "TYCOON");
    frames(60);

    for (int i = 0; i < 11; ++i) heroInspector::DestroyBanknot(*h);  // 9: container 1 comes back
    frames(30);
    EXPECT_EQ(h->banknotsContainers[1].mySecondBanknots.size(), 0u);
    EXPECT_EQ(hand->curRound, 2);
    EXPECT_TRUE(shows(2));
}

TEST_F(HandTest, TheFillTendsToTheStacksShareOfEightHundredFromThreeHundredWithStorage) {
    struct Case {
        int count;
        bool storage;
        float want;
    };
    const Case cases[] = {
        {400, false, 0.5f}, {400, true, 0.2f}, {900, false, 1.f}, {900, true, 1.f}};
    prepare(400);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << (c.storage ? " with storage" : ""));
        while (h->count() < c.count) heroInspector::AddBanknot(*h);
        (h->*heroInspector::severalStacks) = c.storage;
        frames(1);
        EXPECT_FLOAT_EQ(hand->prog, c.want);
        frames(240);
        EXPECT_NEAR(hand->progFillImage->fillAmount, c.want, 1e-3f);
    }
    hand->DeactivateTextObject();
    EXPECT_FALSE(hand->textObj->activeSelf());
}

}  // namespace
