#pragma once
// The one table of track object types. Registering a track type here is the only place it is
// named: the loader gets the type, the level check learns how it is placed, the bot learns what
// it does to the stack, and docs/track.md's table is generated from the same entries
// (`stackrun --track-table`).
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/Reflect.h"

struct trackPiece {
    // How the level check places it along the track.
    enum class Placed {
        inside,  // part of a track object whose other component is the placed one
        piece,   // one volume; must not overlap another piece
        zone     // a stretch of track other pieces may stand in
    };
    // What the bot weighs when it plays a lane forward. The order is the order in which the bot
    // meets the kinds, so equal lanes break the same way. `passes`: the bot runs through it
    // without steering, for the reason given.
    enum class Bot { unknown, pile, gate, obstacle, shredder, zone, currencyGate, passes };

    std::string_view type = {};  // the component's type name, as content files write it
    Placed placed = Placed::piece;
    Bot bot = Bot::unknown;
    bool volumesInChildren = false;  // its trigger volumes sit on child objects (a gate's arches)
    std::string_view note = {};      // what it does, for the docs and the bot's `passes` reason
};

// Every registered track type, in registration order.
const std::vector<trackPiece>& trackPieces();
// The entry of a component type name; null for types that are no track objects.
const trackPiece* trackPieceOf(std::string_view type);
// The docs' table, one row per entry.
std::string trackPieceTable();

namespace game {
void addTrackPiece(trackPiece piece);

// Registers T with the authored-data system and its track entry with the table.
template <class T>
void registerTrackPiece(trackPiece piece) {
    engine::Types::component<T>();
    piece.type = T::kTypeName;
    addTrackPiece(piece);
}
}  // namespace game
