#pragma once
// The designer's lab: the skill bands its simulated players are drawn from, and the marks its
// difficulty curve is read against (content/data/lab.json).
#include <string>
#include <vector>

#include "engine/data/Reflect.h"

// One band of players. A player of the band gets each value within ± spread (a share of the
// value) of the band's, drawn from its seed.
struct skillBandSerialize {
    ENGINE_RECORD(skillBandSerialize)
    std::string name;
    float reactionDelay = 0.f;  // seconds between seeing a lane and steering for it
    float steerNoise = 0.f;     // sway of the steering, in track units
    float gatePick = 1.f;       // chance of judging a pair of gates right
    float pileNotice = 1.f;     // chance of noticing in time that a pile is another currency
    float spread = 0.f;

    template <class R>
    static void reflect(R& r) {
        r.field("name", &skillBandSerialize::name)
            .field("reactionDelay", &skillBandSerialize::reactionDelay)
            .field("steerNoise", &skillBandSerialize::steerNoise)
            .field("gatePick", &skillBandSerialize::gatePick)
            .field("pileNotice", &skillBandSerialize::pileNotice)
            .field("spread", &skillBandSerialize::spread);
    }
};

struct labSO {
    ENGINE_RECORD(labSO)
    std::vector<skillBandSerialize> bands;
    float winRateFloor = 0.f;  // a level won by fewer of all players than this is flagged
    float easierBy = 1.f;      // a level won by this share more than the level before is flagged
    int fps = 30;              // frames per second of a simulated play
    float maxSeconds = 180.f;  // a play still running after this long counts as a loss
    float lossBin = 10.f;      // track distance of one bar of the loss histogram

    template <class R>
    static void reflect(R& r) {
        r.field("bands", &labSO::bands)
            .field("winRateFloor", &labSO::winRateFloor)
            .field("easierBy", &labSO::easierBy)
            .field("fps", &labSO::fps)
            .field("maxSeconds", &labSO::maxSeconds)
            .field("lossBin", &labSO::lossBin);
    }
};
