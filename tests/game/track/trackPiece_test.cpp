// The track types' one registration: the bot, the level check and the docs read it.
#include "game/track/trackPiece.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/data/Reflect.h"
#include "game/GameTypes.h"

namespace {

class TrackPieces : public ::testing::Test {
protected:
    void SetUp() override { game::registerGameTypes(); }
};

TEST_F(TrackPieces, EveryTrackTypeSaysWhatItIsToTheBot) {
    ASSERT_GE(trackPieces().size(), 17u);
    for (const trackPiece& p : trackPieces()) {
        SCOPED_TRACE(std::string(p.type));
        EXPECT_NE(p.bot, trackPiece::Bot::unknown) << "the bot would never see it";
        EXPECT_FALSE(p.note.empty()) << "the docs' table and the bot's reason to pass it";
        ASSERT_NE(engine::Types::find(p.type), nullptr) << "not registered with the loader";
    }
    EXPECT_EQ(trackPieceOf("hero"), nullptr);
    ASSERT_NE(trackPieceOf("shredder"), nullptr);
    EXPECT_EQ(trackPieceOf("shredder")->placed, trackPiece::Placed::zone);
}

// A trigger component registered past the table would be a track type the bot and the level
// check never hear of. The finish's own triggers belong to its template, which the level check
// reads as the finish line.
TEST_F(TrackPieces, NoTriggerTypeIsRegisteredPastTheTable) {
    for (const engine::TypeInfo* t : engine::Types::all()) {
        if (!t->isComponent) continue;
        const std::string& n = t->name;
        const bool trigger = n.size() > 7 && n.compare(n.size() - 7, 7, "Trigger") == 0;
        if (trigger && n != "finishTrigger" && n != "chooseFinishTrigger") {
            EXPECT_NE(trackPieceOf(n), nullptr) << n;
        }
    }
}

// docs/track.md carries the table between two markers; STACKRUN_UPDATE_DOCS=1 writes it anew.
TEST_F(TrackPieces, TheDocsTableIsTheRegistration) {
    const std::string path = STACKRUN_SOURCE_DIR "/docs/track.md";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string doc = ss.str();
    const std::string begin = "<!-- track types: begin -->\n", end = "<!-- track types: end -->";
    const auto b = doc.find(begin), e = doc.find(end);
    ASSERT_TRUE(b != std::string::npos && e != std::string::npos && b < e) << "markers missing";
    const std::string table = trackPieceTable();
    const std::string current = doc.substr(b + begin.size(), e - b - begin.size());
    if (current != table && std::getenv("STACKRUN_UPDATE_DOCS")) {
        doc.replace(b + begin.size(), current.size(), table);
        std::ofstream(path) << doc;
        return;
    }
    EXPECT_EQ(current, table) << "run STACKRUN_UPDATE_DOCS=1 build/release/stackrun_tests "
                                 "--gtest_filter=TrackPieces.TheDocsTableIsTheRegistration";
}

}  // namespace
