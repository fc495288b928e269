#include "engine/data/Reflect.h"
#include "game/GameTypes.h"
#include "game/track/arkaMain.h"
#include "game/track/arkaTrigger.h"
#include "game/track/countryZone.h"
#include "game/track/currencyChangeTrigger.h"
#include "game/track/currencyMark.h"
#include "game/track/escalatorExitTrigger.h"
#include "game/track/escalatorMotion.h"
#include "game/track/eskalatorTrigger.h"
#include "game/track/gateTrigger.h"
#include "game/track/handTrigger.h"
#include "game/track/heightObstacleTrigger.h"
#include "game/track/jumpTrigger.h"
#include "game/track/obstacleTrigger.h"
#include "game/track/rampaTrigger.h"
#include "game/track/rampaTriggerExit.h"
#include "game/track/shredder.h"
#include "game/track/stepTrigger.h"
#include "game/track/trackPiece.h"
#include "game/track/wallZoneTrigger.h"

namespace game {

// Registers the track types with the authored-data system, the level check and the bot.
void registerTrackTypes() {
    using P = trackPiece::Placed;
    using B = trackPiece::Bot;
    registerTrackPiece<arkaMain>({.placed = P::inside,
                                  .bot = B::gate,
                                  .volumesInChildren = true,
                                  .note = "math gate: adds, subtracts, multiplies or divides the "
                                          "stack once"});
    engine::Types::component<currencyMark>();  // a sign over a pile or zone, no track object
    registerTrackPiece<arkaTrigger>(
        {.bot = B::passes, .note = "a math gate's volume: the bot weighs its `arkaMain`"});
    registerTrackPiece<obstacleTrigger>(
        {.bot = B::obstacle, .note = "knocks a fixed number of banknotes off the top"});
    registerTrackPiece<heightObstacleTrigger>(
        {.bot = B::passes, .note = "low bar: cuts every banknote above its edge in every lane"});
    registerTrackPiece<handTrigger>(
        {.bot = B::passes, .note = "grabbing hand: takes the band at its height in every lane"});
    registerTrackPiece<stepTrigger>(
        {.bot = B::passes,
         .note = "stair step (or the ladder's start): leaves the stack's bottom behind, across "
                 "the track"});
    registerTrackPiece<shredder>(
        {.placed = P::zone, .bot = B::shredder, .note = "shreds banknotes one by one inside"});
    registerTrackPiece<countryZone>({.placed = P::zone,
                                     .bot = B::zone,
                                     .note = "feeds a stack of its currency, drains any other"});
    registerTrackPiece<currencyChangeTrigger>(
        {.bot = B::currencyGate, .note = "currency gate: turns the stack into its currency"});
    registerTrackPiece<gateTrigger>(
        {.bot = B::passes, .note = "finish multiplier gate: opens for a stack tall enough"});
    registerTrackPiece<jumpTrigger>(
        {.bot = B::passes, .note = "jump pad: sends the hero into the fly zone"});
    registerTrackPiece<rampaTrigger>(
        {.bot = B::passes, .note = "ramp: carries the hero along its path"});
    registerTrackPiece<rampaTriggerExit>(
        {.bot = B::passes, .note = "marks a ramp's end; no behaviour of its own"});
    registerTrackPiece<wallZoneTrigger>(
        {.placed = P::zone,
         .bot = B::passes,
         .note = "wall along the centre: keeps the hero on its side (the bot's lanes stay on "
                 "one side)"});
    registerTrackPiece<eskalatorTrigger>(
        {.bot = B::passes, .note = "escalator: carries the hero along its authored path"});
    registerTrackPiece<escalatorExitTrigger>(
        {.bot = B::passes, .note = "escalator's end: puts the hero down at the exit"});
    engine::Types::component<escalatorMotion>();  // moves the escalator, no volume of its own
}

}  // namespace game
