#include "game/flow/levelResultsUI.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/look/WorldText.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneContext.h"
#include "game/finish/branchFinish.h"
#include "game/finish/finishChoosePoint.h"
#include "game/finish/finishShooting.h"
#include "game/finish/finishShootingRange.h"
#include "game/finish/finishShop.h"
#include "game/flow/gameManager.h"
#include "game/flow/giftName.h"
#include "game/flow/levelManager.h"
#include "game/flow/levelPrefab.h"
#include "game/flow/playerManager.h"
#include "game/flow/uiManager.h"
#include "game/hero/hero.h"

namespace {

float ratio(int part, int whole) {
    return whole > 0 ? engine::clamp01(static_cast<float>(part) / static_cast<float>(whole)) : 0.f;
}

constexpr std::size_t kBoughtRoom = 16;
constexpr std::size_t kWorldLabelsRoom = 256;

int heldInAll(const hero& h) {
    int n = h.count();
    for (const auto& c : h.banknotsContainers) n += static_cast<int>(c.mySecondBanknots.size());
    return n;
}

}  // namespace

void levelResultsUI::awake() {
    Instance = this;
    bought.reserve(kBoughtRoom);  // a purchase at the finish then allocates nothing
    worldLabels_.reserve(kWorldLabelsRoom);
}

void levelResultsUI::update() {
    if (shown) {
        CountUp();
        return;
    }
    Watch();
    if (winPageObj && winPageObj->activeInHierarchy()) {
        FillWin();
    } else if (loosePageObj && loosePageObj->activeInHierarchy()) {
        FillLoss();
    }
}

void levelResultsUI::NoteBought(const engine::Object* thing) {
    if (levelResultsUI* r = Instance.get()) r->bought.push_back(giftName::Of(thing));
}

void levelResultsUI::Watch() {
    const gameManager* gm = gameManager::Instance.get();
    const hero* h = gm ? gm->_hero.get() : nullptr;
    if (!h || gm->myState != gameManager::State::play) return;
    peak = std::max(peak, h->count());
    if (carried < 0 && h->atTheFinish()) carried = h->count();
    if (h->myState == hero::State::ladder && !onLadder_) {
        onLadder_ = true;
        ladderStack_ = heldInAll(*h);
        ladderBaseY_ = h->node().position().y;
    }
    if (onLadder_) {
        rungs = (ladderStack_ - heldInAll(*h) + 1) / 2;
        climbed = std::max(climbed, h->node().position().y - ladderBaseY_);
    }
    const upPanelUI* panel = uiManager::Instance ? uiManager::Instance->_upPanelUi.get() : nullptr;
    if (panel && panel->fillImage) way = panel->fillImage->fillAmount;
}

void levelResultsUI::FillWin() {
    shown = true;
    HidePriceBoards();
    HideWorldLabels();
    if (carried < 0) carried = peak;
    if (boughtText) {
        const std::string earned = Earned();
        boughtText->text = earned.empty() ? std::string("NOTHING BOUGHT THIS TIME") : earned;
    }
    float fill = 0.f;
    const std::string next = NextGoal(fill);
    nextGoal = fill;
    if (nextText) nextText->text = next;
    if (nextBar) nextBar->setActive(!next.empty());
    CountUp();
}

std::string levelResultsUI::Earned() const {
    if (rungs > 0)
        return fmt::format("CLIMBED {} RUNGS, {} M UP", rungs, engine::roundToInt(climbed));
    std::string list;
    for (const std::string& name : bought) list += (list.empty() ? "" : ", ") + name;
    if (list.empty()) return {};
    const levelManager* lm = levelManager::Instance.get();
    const levelPrefab* level = lm ? lm->_levelPrefab.get() : nullptr;
    const bool built = level && level->myFinishType == levelPrefab::FinishType::branches;
    return (built ? "BUILT " : "BOUGHT ") + list;
}

// The world's labels (counts, prices, captions) are drawn under the screen's panels and would
// show through them: the page takes the screen from them.
void levelResultsUI::HideWorldLabels() {
    worldLabels_.clear();
    for (engine::Object* root : engine::scene().roots()) root->getAllInChildren(worldLabels_);
    for (engine::WorldText* t : worldLabels_) t->setEnabled(false);
}

// The shooting finishes' boards of prices hang on the loaded-money label; the results take the
// screen from them.
void levelResultsUI::HidePriceBoards() {
    const levelManager* lm = levelManager::Instance.get();
    const levelPrefab* level = lm ? lm->_levelPrefab.get() : nullptr;
    if (!level) return;
    if (const finishShootingRange* range = level->_finishShootingRange.get();
        range && range->armorText)
        range->armorText->object().setActive(false);
    const branchFinish* branches = level->_branchFinish.get();
    if (const finishChoosePoint* fork = branches ? branches->_finishChoosePoint.get() : nullptr)
        for (const auto& fs : {fork->homeFS, fork->barFS, fork->hospFS})
            if (fs && fs->armorText) fs->armorText->object().setActive(false);
}

void levelResultsUI::FillLoss() {
    shown = true;
    HideWorldLabels();
    CountUp();
}

// The numbers climb to their values as the page opens.
void levelResultsUI::CountUp() {
    shownTimer += engine::time().unscaledDeltaTime;
    const float t = countUpTime > 0.f ? engine::clamp01(shownTimer / countUpTime) : 1.f;
    const float k = 1.f - (1.f - t) * (1.f - t);
    const int carriedNow = engine::roundToInt(static_cast<float>(std::max(carried, 0)) * k);
    // Written into the labels' own strings, which keep their room: counting allocates nothing.
    auto show = [](std::string& text, const char* what, int n) {
        text.clear();
        fmt::format_to(std::back_inserter(text), "{}{}", n, what);
    };
    if (carriedText) show(carriedText->text, " BANKNOTES CARRIED", carriedNow);
    if (nextFill) nextFill->fillAmount = nextGoal * k;
    // A loss leaves nothing: the stack's last banknotes went with the hit.
    if (lostText)
        show(lostText->text, " LOST, 0 LEFT", engine::roundToInt(static_cast<float>(peak) * k));
    if (wayText) show(wayText->text, "% OF THE WAY", engine::roundToInt(100.f * way * k));
}

// What comes next for this kind of finish, from the save's counters; empty where nothing does.
std::string levelResultsUI::NextGoal(float& fill) const {
    const levelManager* lm = levelManager::Instance.get();
    const levelPrefab* level = lm ? lm->_levelPrefab.get() : nullptr;
    const playerManager* pm = playerManager::Instance.get();
    if (!level || !pm) return {};
    const int open = pm->finishItemsOpen;
    switch (level->myFinishType) {
        case levelPrefab::FinishType::shop: {
            const finishShop* shop = level->_finishShop.get();
            const int n = shop ? static_cast<int>(shop->myShopItems.size()) : 0;
            if (n == 0) return {};
            fill = ratio(open, n);
            if (open >= n) return fmt::format("ALL {} GIFTS BOUGHT", n);
            const ShopItemSerialize& item = shop->myShopItems[static_cast<std::size_t>(open)];
            return fmt::format("GIFT {} OF {}: {}, {}", open + 1, n,
                               giftName::Of(item.standObj.get()), finishShop::PriceOf(item));
        }
        case levelPrefab::FinishType::fps: {
            const finishShootingRange* range = level->_finishShootingRange.get();
            if (!range) return {};
            if (range->singleItem) {
                const int n = static_cast<int>(range->myItem.myClothes.size());
                int done = 0;  // a part bought is taken off the figure
                for (const ClothesSerialize& part : range->myItem.myClothes)
                    done += part.myObject && !part.myObject->activeSelf() ? 1 : 0;
                fill = ratio(done, n);
                return fmt::format("OUTFIT {}/{}", done, n);
            }
            int owned = 0;
            for (const auto& item : range->myItems) owned += item.owned ? 1 : 0;
            const int n = static_cast<int>(range->myItems.size());
            fill = ratio(owned, n);
            return fmt::format("PRIZES {}/{}", owned, n);
        }
        case levelPrefab::FinishType::branches: {
            const branchFinish* branches = level->_branchFinish.get();
            const finishChoosePoint* fork = branches ? branches->_finishChoosePoint.get() : nullptr;
            const finishShooting* fs =
                fork ? (fork->myFS ? fork->myFS.get() : fork->barFS.get()) : nullptr;
            if (!fs || fs->myItems.empty()) return {};
            const auto& parts = fs->myItems.front().itemParts;
            const int n = static_cast<int>(parts.size());
            if (open >= n) {
                fill = 1.f;
                return "ALL PARTS BUILT";
            }
            const ShootItemPartsSerialize& part =
                parts[static_cast<std::size_t>(std::max(open, 0))];
            fill = ratio(pm->lastItemMoneySpend, part.myPrice);
            return fmt::format("{} (PART {} OF {}): {}/{}", giftName::Of(part.myObject.get()),
                               std::max(open, 0) + 1, n, pm->lastItemMoneySpend, part.myPrice);
        }
    }
    return {};
}
