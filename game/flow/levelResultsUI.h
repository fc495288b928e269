#pragma once
// The results on the win and lose pages: what the level earned (the gifts bought, the banknotes
// carried to the finish, the progress toward the next gift or part, counted up as the page
// opens), or what a loss cost. It watches the run from the start tap and fills the page the
// frame it is shown; the save file is only read.
#include <string>
#include <vector>

#include "engine/data/Reflect.h"
#include "engine/ui/Widgets.h"

namespace engine {
class WorldText;
}  // namespace engine

class levelResultsUI : public engine::Component {
    ENGINE_COMPONENT(levelResultsUI)
public:
    static inline engine::Ref<levelResultsUI> Instance;
    // ---- Authored ---------------------------------------------------------------------------
    engine::Ref<engine::Object> winPageObj;
    engine::Ref<engine::Object> loosePageObj;
    engine::Ref<engine::TextLabel> boughtText;
    engine::Ref<engine::TextLabel> carriedText;
    engine::Ref<engine::TextLabel> nextText;
    engine::Ref<engine::Object> nextBar;  // holder of the fill and its back
    engine::Ref<engine::FillImage> nextFill;
    engine::Ref<engine::TextLabel> lostText;
    engine::Ref<engine::TextLabel> wayText;
    float countUpTime = 0.8f;

    // ---- Run-time state ---------------------------------------------------------------------
    std::vector<std::string> bought;  // this level's purchases, in order
    int carried = -1;                 // the stack at the finish line
    int peak = 0;                     // the tallest the stack was
    float way = 0.f;                  // how far along the track, 0..1
    bool shown = false;
    float shownTimer = 0.f;
    float nextGoal = 0.f;  // the fill the count-up ends on
    // A ladder climbed: the rungs laid (two banknotes each) and the height gained.
    int rungs = 0;
    float climbed = 0.f;

    // What the finale earned in a few words, for the demo's and the report's lines: the gifts,
    // prizes or parts by name, or the ladder's rungs and height; empty when it earned nothing.
    std::string Earned() const;

    void awake() override;
    void update() override;

    // The finishes call this as they buy something; `thing` names it (giftName).
    static void NoteBought(const engine::Object* thing);

    template <class R>
    static void reflect(R& r) {
        r.field("winPageObj", &levelResultsUI::winPageObj)
            .field("loosePageObj", &levelResultsUI::loosePageObj)
            .field("boughtText", &levelResultsUI::boughtText)
            .field("carriedText", &levelResultsUI::carriedText)
            .field("nextText", &levelResultsUI::nextText)
            .field("nextBar", &levelResultsUI::nextBar)
            .field("nextFill", &levelResultsUI::nextFill)
            .field("lostText", &levelResultsUI::lostText)
            .field("wayText", &levelResultsUI::wayText)
            .field("countUpTime", &levelResultsUI::countUpTime);
    }

private:
    void Watch();
    void FillWin();
    void FillLoss();
    void HidePriceBoards();
    void HideWorldLabels();
    void CountUp();
    std::string NextGoal(float& fill) const;

    std::vector<engine::WorldText*> worldLabels_;
    bool onLadder_ = false;
    int ladderStack_ = 0;  // banknotes held when the climb began, storage included
    float ladderBaseY_ = 0.f;
};
