// Track objects heard through the recording null device: a reducing gate, and a gate met under
// the cut lock, which gives nothing and sounds nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "game/flow/soundManager.h"
#include "game/track/arkaMain.h"
#include "support/TrackFixture.h"

namespace {

struct TrackSounds : TrackFixture {
    TrackSounds() {
        auto& s = world.scene.create("sound").add<soundManager>();
        s._soundBank = content.asset<soundBankSO>("data/sounds.json");
        frames(1);
    }
    int heard(const char* file) { return world.audio.playCount(file); }
    arkaMain& gate(arkaMain::Role role) {
        arkaMain& g = *place("templates/track/arka.json", {2.f, 0.f, 10.f}).get<arkaMain>();
        g.myRole = role;
        g.influenceAmout = 2.f;
        return g;
    }
};

TEST_F(TrackSounds, AReducingGateSoundsOnceAsItIsPassed) {
    prepare(10);
    gate(arkaMain::Role::reduce);
    putHero({2.f, 0.f, 10.f});
    frames(30);
    EXPECT_EQ(heard("sounds/gateDown.ogg"), 1);
    EXPECT_EQ(heard("sounds/gateUp.ogg"), 0);
}

TEST_F(TrackSounds, AGateUnderTheCutLockIsSilent) {
    prepare(5);
    gate(arkaMain::Role::increase);
    h->alreadyInCut = true;
    putHero({2.f, 0.f, 10.f});
    frames(30);
    EXPECT_EQ(heard("sounds/gateUp.ogg"), 0);
}

// A gate is heard from its side of the screen, and the music gives way under it.
TEST_F(TrackSounds, AGateSoundsFromItsSideOfTheScreenAndDucksTheMusic) {
    world.audio.recordPlays(64);
    prepare(5);
    for (const float x : {2.f, -2.f}) {
        const float z = x > 0 ? 10.f : 25.f;
        gate(arkaMain::Role::increase).node().setPosition({x, 0.f, z});
        putHero({x, 0.f, z});
        frames(10);
        ASSERT_FALSE(world.audio.played().empty());
        const engine::PlayRecord& r = world.audio.played().back();
        EXPECT_EQ(r.name(), "sounds/gateUp.ogg");
        // Seen by the camera rig, on its side, within the bank's width.
        EXPECT_GT(r.pan * x, 0.1f) << x;
        EXPECT_LE(std::abs(r.pan), 0.6f);
        EXPECT_LT(world.audio.musicDuck(), 0.6f);
        frames(60);
        EXPECT_FLOAT_EQ(world.audio.musicDuck(), 1.f);
    }
}

}  // namespace
