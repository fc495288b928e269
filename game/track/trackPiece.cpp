/*
 * Keeps the registered track types in one process-wide vector that lookup, listing and the docs
 * table all read. Entries are added through addTrackPiece and never removed here.
 */
#include "game/track/trackPiece.h"

#include <fmt/format.h>

namespace {

std::vector<trackPiece>& table() {
    // Built on the first call, so registration works however early it runs.
    static std::vector<trackPiece> pieces;
    return pieces;
}

const char* placedName(trackPiece::Placed p) {
    switch (p) {
        case trackPiece::Placed::inside:
            return "inside its track object";
        case trackPiece::Placed::piece:
            return "piece";
        case trackPiece::Placed::zone:
            return "zone";
    }
    // Reached only by a value outside the enum, since the switch covers each enumerator.
    return "piece";
}

const char* botName(trackPiece::Bot b) {
    switch (b) {
        case trackPiece::Bot::unknown:
            return "unknown";
        case trackPiece::Bot::pile:
            return "pile";
        case trackPiece::Bot::gate:
            return "gate";
        case trackPiece::Bot::obstacle:
            return "obstacle";
        case trackPiece::Bot::shredder:
            return "shredder";
        case trackPiece::Bot::zone:
            return "zone";
        case trackPiece::Bot::currencyGate:
            return "currency gate";
        case trackPiece::Bot::passes:
            return "passes";
    }
    return "unknown";
}

}  // namespace

const std::vector<trackPiece>& trackPieces() {
    return table();
}

const trackPiece* trackPieceOf(std::string_view type) {
    // The result points into the vector, so it is good only until a later registration makes the
    // vector grow.
    for (const trackPiece& p : table())
        if (p.type == type) return &p;
    return nullptr;
}

std::string trackPieceTable() {
    std::string out = "| Type | Placed | Bot | What it does |\n|---|---|---|---|\n";
    for (const trackPiece& p : table())
        out += fmt::format("| `{}` | {} | {} | {} |\n", p.type, placedName(p.placed),
                           botName(p.bot), p.note);
    return out;
}

namespace game {

// The type and note are views, not copies: the text behind them must outlive the table.
void addTrackPiece(trackPiece piece) {
    // Types are registered again by every test that sets the game up: the first entry stays.
    if (!trackPieceOf(piece.type)) table().push_back(piece);
}

}  // namespace game
