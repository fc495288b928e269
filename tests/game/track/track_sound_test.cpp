// Track objects heard through the recording null device: a reducing gate, and a gate met under
// the cut lock, which gives nothing and sounds nothing.
#include <gtest/gtest.h>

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

}  // namespace
