// The results on the win and lose pages: what a shop win bought and carried, the progress toward
// the next gift, the count-up, and a loss's shake, red flash, frozen pop and what it cost.
#include <gtest/gtest.h>

#include "engine/look/WorldText.h"
#include "engine/ui/Widgets.h"
#include "game/camera/camParent.h"
#include "game/camera/lossFeedback.h"
#include "game/camera/numberPrefab.h"
#include "game/flow/bot.h"
#include "game/flow/gameManager.h"
#include "game/flow/levelResultsUI.h"
#include "game/flow/playerManager.h"
#include "game/flow/uiManager.h"
#include "game/hero/hero.h"
#include "support/GameFixture.h"
#include "support/heroInspector.h"

namespace {

struct Results : GameFixture {
    levelResultsUI& results() { return *levelResultsUI::Instance; }
    std::string text(const engine::Ref<engine::TextLabel>& t) {
        return t ? t->text : std::string();
    }
    hero& theHero() { return *gameManager::Instance->_hero; }
};

}  // namespace

TEST_F(Results, AShopWinNamesTheGiftsCountsUpTheBanknotesAndShowsTheNextGift) {
    writeSave(R"({"mainLevel":0,"money":0,"finishItemsOpen":0,"lastItemMoneySpend":0})");
    loadMain(0);
    playDebugLevel(level("level1"));
    engine::Object& player = world->scene.create("bot");
    player.add<bot>();
    for (int i = 0; i < 90 * 60 && !uiManager::Instance->winPageObj->activeInHierarchy(); ++i)
        frames(1);
    ASSERT_TRUE(uiManager::Instance->winPageObj->activeInHierarchy());
    world->scene.destroy(player);  // no tap on: the page stays up
    frames(1);                     // and is filled in the frame after it opens
    const levelResultsUI& r = results();
    ASSERT_FALSE(r.bought.empty()) << "level 1 buys a gift";
    EXPECT_EQ(text(r.boughtText).rfind("BOUGHT " + r.bought.front(), 0), 0u) << text(r.boughtText);
    EXPECT_EQ(r.bought.front(), "TEDDY BEAR") << "the stand's authored name";
    EXPECT_GT(r.carried, 0);
    const std::string full = std::to_string(r.carried) + " BANKNOTES CARRIED";
    EXPECT_NE(text(r.carriedText), full) << "the count starts low";
    frames(40);
    EXPECT_EQ(text(r.carriedText), full);
    const int open = playerManager::Instance->finishItemsOpen;
    EXPECT_EQ(text(r.nextText).rfind("GIFT " + std::to_string(open + 1) + " OF 16: ", 0), 0u)
        << text(r.nextText);
    EXPECT_NEAR(r.nextFill->fillAmount, static_cast<float>(open) / 16.f, 1e-4f);
}

TEST_F(Results, ALossShakesFlashesRedKeepsThePopAndTellsWhatWasLost) {
    loadMain();
    tapStart();
    seconds(2.f);
    hero& h = theHero();
    const int peak = h.count();
    engine::Node& camera = *gameManager::Instance->_camParent->node().child(0);
    heroInspector::SpawnFloatingNumber(h,
                                       true);  // the red number of the cut that emptied the stack
    std::vector<numberPrefab*> pops;
    h.object().getAllInChildren<numberPrefab>(pops);
    ASSERT_FALSE(pops.empty());
    engine::Object& pop = pops.back()->object();
    h.SetState(hero::State::loose);
    const glm::vec3 rest = camera.localPosition();
    frames(6);
    EXPECT_GT(glm::length(camera.localPosition() - rest), 0.01f) << "the camera shakes";
    const engine::Image& flash =
        *levelResultsUI::Instance->object().get<lossFeedback>()->flashImage;
    EXPECT_GT(flash.color.a, 0.1f);
    const float popY = pop.node().position().y;
    seconds(1.5f);
    EXPECT_NEAR(glm::length(camera.localPosition() - rest), 0.f, 1e-4f)
        << "and settles where it was";
    EXPECT_FLOAT_EQ(flash.color.a, 0.f);
    EXPECT_FLOAT_EQ(pop.node().position().y, popY) << "the pop stays where the player saw it";
    ASSERT_TRUE(uiManager::Instance->loosePageObj->activeInHierarchy());
    EXPECT_EQ(text(results().lostText), std::to_string(peak) + " LOST, 0 LEFT");
    // Nothing of the world is written over the page: not the stale count, not the pop.
    std::vector<engine::WorldText*> labels;
    for (engine::Object* root : world->scene.roots()) root->getAllInChildren(labels);
    for (const engine::WorldText* t : labels) EXPECT_FALSE(t->enabled()) << t->object().name();
    EXPECT_NE(text(results().wayText).find("% OF THE WAY"), std::string::npos);
}
