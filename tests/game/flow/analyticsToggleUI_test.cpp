// The start page's switch for sending analytics: off, the queue and the install's id go and
// nothing more is queued; the choice outlives a reload in its own file, and the save is untouched.
#include "game/flow/analyticsToggleUI.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/AnalyticsQueue.h"
#include "engine/ui/Button.h"
#include "game/flow/gameManager.h"
#include "support/GameFixture.h"

namespace {

struct AnalyticsSwitchTest : GameFixture {
    bool queueOnDisk() const {
        return std::filesystem::exists(dataDir + "/" + engine::Services::kQueueDir);
    }
};

TEST_F(AnalyticsSwitchTest, OffDropsTheQueueAndStaysOffAcrossAReload) {
    // Nothing listens on port 1: whatever is queued stays queued.
    ASSERT_TRUE(world->services.configureDelivery("http://127.0.0.1:1/events"));
    loadMain();
    seconds(1.f);  // the start page has grown in
    ASSERT_TRUE(find("ui/startPage/analyticsToggle")->get<engine::Toggle>()->isOn);
    ASSERT_TRUE(queueOnDisk());
    const std::string saveBefore = readSave();
    tap(widgetCenter("ui/startPage/analyticsToggle"));
    EXPECT_FALSE(world->services.sharing());
    EXPECT_FALSE(queueOnDisk());
    EXPECT_EQ(gameManager::Instance->myState, gameManager::State::wait);  // no run started

    world->scene.requestLoad("main");
    frames(2);
    EXPECT_FALSE(find("ui/startPage/analyticsToggle")->get<engine::Toggle>()->isOn);
    tapStart();
    frames(2);
    EXPECT_FALSE(queueOnDisk());  // the level's start went to the local file only
    EXPECT_FALSE(world->services.localAnalytics().lines().empty());
    EXPECT_EQ(readSave(), saveBefore);

    world->services.setSharing(true);
    ASSERT_NE(world->services.analyticsQueue(), nullptr);
    EXPECT_EQ(world->services.analyticsQueue()->waiting(), 0u);  // what went unsent stays gone
}

}  // namespace
