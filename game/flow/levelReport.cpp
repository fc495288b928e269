#include "game/flow/levelReport.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

#include "engine/app/Runner.h"
#include "engine/app/World.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/data/Content.h"
#include "game/finish/branchFinish.h"
#include "game/finish/finishChoosePoint.h"
#include "game/finish/finishShooting.h"
#include "game/finish/finishShootingRange.h"
#include "game/finish/finishShop.h"
#include "game/flow/bot.h"
#include "game/flow/gameManager.h"
#include "game/flow/giftName.h"
#include "game/flow/levelManager.h"
#include "game/flow/levelResultsUI.h"
#include "game/flow/levelStats.h"
#include "game/flow/playerManager.h"
#include "game/hero/hero.h"

void levelReport::update() {
    if (engine::scene().loadCount() != loadSeen_) {
        // A reload after the level ended: the report is out, the run is over.
        loadSeen_ = engine::scene().loadCount();
        timing_ = false;
    }
    NoteFrameCost();
    const gameManager* gm = gameManager::Instance.get();
    const hero* h = gm ? gm->_hero.get() : nullptr;
    if (!h || done) return;
    const double now = engine::time().time;
    const float z = h->node().position().z;
    const int n = game::wholeStack(*h);
    if (gm->myState == gameManager::State::play) {
        if (startTime < 0.0) {
            startTime = now;
            nextSample_ = z;
            if (playerManager::Instance) {
                itemsOpenAtStart_ = playerManager::Instance->finishItemsOpen;
                moneyAtStart_ = playerManager::Instance->lastItemMoneySpend;
            }
        }
        if (finishTime < 0.0) {
            minStack = minStack < 0 ? n : std::min(minStack, n);
            maxStack = std::max(maxStack, n);
            if (z >= nextSample_) {
                samples.push_back({z, n});
                nextSample_ = z + sampleEvery;
            }
            if (game::reachedFinish(*h)) {
                finishTime = now;
                stackAtFinish = n;
                samples.push_back({z, n});
            }
        }
        maxBanknotes_ = std::max(maxBanknotes_, n);
        return;
    }
    if (startTime < 0.0 ||
        (gm->myState != gameManager::State::win && gm->myState != gameManager::State::loose))
        return;
    endTime = now;
    stackAfterFinale = n;
    const bool won = gm->myState == gameManager::State::win;
    finale = game::finaleBought(itemsOpenAtStart_, moneyAtStart_);
    done = true;
    const std::string text = Text() + (won ? "result: won\n" : "result: lost\n");
    engine::logInfo("LEVEL REPORT done");
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    engine::requestStop(0);
}

// Whole frames, from one update to the next: what a player's device would have to keep up with.
void levelReport::NoteFrameCost() {
    const auto now = std::chrono::steady_clock::now();
    if (timing_) {
        const double ms = std::chrono::duration<double, std::milli>(now - lastFrame_).count();
        frameSum_ += ms;
        frameMax_ = std::max(frameMax_, ms);
        ++frames_;
    }
    lastFrame_ = now;
    timing_ = true;
}

std::string levelReport::Text() const {
    const levelManager* lm = levelManager::Instance.get();
    const std::string name =
        lm && lm->curLevel ? engine::Content::assetPath(lm->curLevel.get()) : std::string("?");
    std::string out = fmt::format("LEVEL REPORT {}\n", name);
    out += "stack over distance:";
    for (const Sample& s : samples) out += fmt::format(" z{:.0f}={}", s.z, s.stack);
    out += "\n";
    out +=
        fmt::format("stack: min {}, max {}, at the finish {}\n", minStack, maxStack, stackAtFinish);
    if (finishTime >= 0.0)
        out += fmt::format("time to the finish line: {:.1f} s\n", finishTime - startTime);
    else
        out += "time to the finish line: not reached\n";
    if (finishTime >= 0.0 && endTime >= 0.0)
        out += fmt::format("finale: {:.1f} s\n", endTime - finishTime);
    out += fmt::format("finale earned: {}\n", finale.empty() ? "nothing" : finale);
    if (frames_ > 0)
        out += fmt::format(
            "frame cost: {} frames, mean {:.3f} ms, worst {:.3f} ms (whole frames, headless), most "
            "banknotes {}\n",
            frames_, frameSum_ / frames_, frameMax_, maxBanknotes_);
    return out;
}

namespace game {

std::string finaleBought(int itemsOpenAtStart, int moneyAtStart) {
    const levelManager* lm = levelManager::Instance.get();
    const levelPrefab* level = lm ? lm->_levelPrefab.get() : nullptr;
    const playerManager* pm = playerManager::Instance.get();
    const levelResultsUI* results = levelResultsUI::Instance.get();
    if (results && results->rungs > 0)
        return fmt::format("climbed {} rungs, {} high", results->rungs,
                           engine::roundToInt(results->climbed));
    if (!level || !pm) return "bought nothing";
    std::string out;
    auto add = [&out](const std::string& s) { out += (out.empty() ? "" : ", ") + s; };
    switch (level->myFinishType) {
        case levelPrefab::FinishType::shop:
            if (const finishShop* shop = level->_finishShop.get())
                for (int i = std::max(0, itemsOpenAtStart);
                     i < pm->finishItemsOpen && i < static_cast<int>(shop->myShopItems.size());
                     ++i) {
                    const ShopItemSerialize& item = shop->myShopItems[static_cast<std::size_t>(i)];
                    if (!item.giftRenderer || item.giftRenderer->material != item.originalMaterial)
                        continue;
                    add(fmt::format("stand {} {} ({})", i, giftName::Of(item.standObj.get()),
                                    finishShop::PriceOf(item)));
                }
            break;
        case levelPrefab::FinishType::fps:
            if (const finishShootingRange* range = level->_finishShootingRange.get()) {
                if (range->singleItem) {
                    int done = 0;  // a part bought is taken off the figure
                    for (const ClothesSerialize& part : range->myItem.myClothes)
                        done += part.myObject && !part.myObject->activeSelf() ? 1 : 0;
                    if (done > 0)
                        add(fmt::format("{} of {} parts", done, range->myItem.myClothes.size()));
                } else {
                    for (std::size_t i = 0; i < range->myItems.size(); ++i)
                        if (range->myItems[i].owned)
                            add(fmt::format("item {} ({})", i, range->myItems[i].myPrice));
                }
            }
            break;
        case levelPrefab::FinishType::branches:
            if (results && !results->bought.empty()) {
                std::string parts;
                for (const std::string& name : results->bought)
                    parts += (parts.empty() ? "" : ", ") + name;
                return fmt::format("built {}, then {} paid toward the next part", parts,
                                   pm->lastItemMoneySpend);
            }
            if (pm->finishItemsOpen != itemsOpenAtStart || pm->lastItemMoneySpend != moneyAtStart)
                return fmt::format("built nothing, {} paid toward the next part",
                                   pm->lastItemMoneySpend);
            break;
    }
    return out.empty() ? "bought nothing" : "bought " + out;
}

void startReport(engine::World& world) {
    engine::Object& o = world.scene.create("levelReport");
    o.setDontDestroyOnLoad(true);
    o.add<levelReport>();
}

}  // namespace game
