// Haptic pulses and their repeats, and the platform start-up: the social SDK and the time
// freeze while its overlay hides the game.
#include "game/flow/hapticManager.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "support/GameFixture.h"

namespace {

using engine::HapticPulse;

struct HapticsTest : GameFixture {
    hapticManager& hm() { return *hapticManager::Instance; }
    std::vector<HapticPulse> pulses() { return world->services.recordingHaptics().pulses(); }
    // The frame (1-based) on which 1/60 s steps, summed as the manager sums them, first pass
    // `period`.
    static int firstFrameBeyond(float period) {
        float t = 0.f;
        for (int f = 1;; ++f)
            if ((t += kFrame) > period) return f;
    }
};

TEST_F(HapticsTest, OneShotPulsesMapToThePluginsKinds) {
    loadMain();
    EXPECT_TRUE(world->services.haptics().enabled());
    hm().LightHaptic();
    hm().MediumHaptic();
    hm().FailHaptic();
    EXPECT_EQ(pulses(), (std::vector<HapticPulse>{HapticPulse::Light, HapticPulse::Success,
                                                  HapticPulse::Failure}));
}

TEST_F(HapticsTest, RepeatPulsesWhenTheTimerFirstExceedsThePeriodThenCountsAgain) {
    loadMain();
    const int first = firstFrameBeyond(0.2f);
    for (auto [activate, kind] :
         {std::pair{&hapticManager::ActivateLongHaptic, HapticPulse::Light},
          std::pair{&hapticManager::ActivateHardLongHaptic, HapticPulse::Heavy}}) {
        world->services.recordingHaptics();
        const std::size_t before = pulses().size();
        (hm().*activate)(0.2f);
        frames(first - 1);
        EXPECT_EQ(pulses().size(), before);
        frames(1);
        ASSERT_EQ(pulses().size(), before + 1);
        EXPECT_EQ(pulses().back(), kind);
        EXPECT_EQ(hm().hapTimer, 0.f);
        frames(first);
        EXPECT_EQ(pulses().size(), before + 2);
        hm().DisactivateLongHaptic();
    }
}

TEST_F(HapticsTest, DisactivateStopsBothRepeatsAndResetsThePeriod) {
    loadMain();
    hm().ActivateLongHaptic(0.1f);
    hm().hardLongHaptic = true;
    frames(3);
    hm().DisactivateLongHaptic();
    EXPECT_FALSE(hm().longHaptic);
    EXPECT_FALSE(hm().hardLongHaptic);
    EXPECT_EQ(hm().frequensy, 1000.f);
    EXPECT_EQ(hm().hapTimer, 0.f);
    const std::size_t n = pulses().size();
    frames(120);
    EXPECT_EQ(pulses().size(), n);
}

TEST_F(HapticsTest, SocialSdkStartsOnceAndIsOnlyActivatedOnReloads) {
    loadMain();
    engine::LocalSocialSdk& sdk = world->services.localSocial();
    EXPECT_TRUE(sdk.isInitialized());
    EXPECT_EQ(sdk.activations(), 1) << "the completion callback activates the app";
    world->scene.requestLoad("main");
    frames(2);
    EXPECT_EQ(sdk.activations(), 2);
}

TEST_F(HapticsTest, FailedSdkStartIsLoggedAndTheGameRuns) {
    world->services.localSocial().failNextInit = true;
    engine::Log::startCapture();
    loadMain();
    EXPECT_TRUE(engine::Log::contains("Failed to Initialize the Lumora SDK"));
    engine::Log::stopCapture();
    tapStart();
    EXPECT_EQ(world->services.localSocial().activations(), 0);
    EXPECT_EQ(analyticsLines().size(), 2u);
}

TEST_F(HapticsTest, SdkOverlayFreezesScaledTimeUntilTheGameIsShownAgain) {
    loadMain();
    engine::Object& page = *find("ui/startPage");
    frames(5);
    world->services.localSocial().setGameShown(false);
    EXPECT_EQ(world->time.timeScale, 0.f);
    const float scale = page.node().localScale().x;
    const double gameTime = world->time.time;
    frames(60);
    EXPECT_EQ(page.node().localScale().x, scale) << "the start page's scaling waits";
    EXPECT_EQ(world->time.time, gameTime);
    world->services.localSocial().setGameShown(true);
    EXPECT_EQ(world->time.timeScale, 1.f);
    frames(60);
    EXPECT_EQ(page.node().localScale().x, 1.f);
}

}  // namespace
