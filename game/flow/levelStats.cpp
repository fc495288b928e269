/*
 * Times one play of a level and turns it into analytics events. Each update watches the game
 * state: the first frame of play starts the clock, reaching the finish stamps a second time and
 * the stack, and a win or loss makes Report send the events once. A new scene load clears the
 * times and the flag for the next play. The free functions below count the stack and name levels,
 * triggers and track objects.
 */
#include "game/flow/levelStats.h"

#include <algorithm>
#include <cmath>

#include "engine/app/World.h"
#include "engine/core/Paths.h"
#include "engine/data/Content.h"
#include "engine/platform/Services.h"
#include "game/flow/bot.h"
#include "game/flow/gameManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/levelPrefab.h"
#include "game/flow/levelReport.h"
#include "game/flow/playerManager.h"
#include "game/hero/hero.h"

namespace {

// Negative spans become 0 and the rest round to the nearest whole, so 1.25 s gives 1250.
std::int32_t milliseconds(double seconds) {
    return static_cast<std::int32_t>(std::llround(std::max(0.0, seconds) * 1000.0));
}

}  // namespace

void levelStats::update() {
    // The component outlives scene loads, so its members are not rebuilt; a changed load count is
    // what marks a new play.
    if (engine::scene().loadCount() != loadSeen_) {
        loadSeen_ = engine::scene().loadCount();
        reported = false;
        startTime_ = finishTime_ = -1.0;
        stackAtFinish_ = -1;
    }
    const gameManager* gm = gameManager::Instance.get();
    const hero* h = gm ? gm->_hero.get() : nullptr;
    if (!h || reported) return;
    const double now = engine::time().time;
    if (gm->myState == gameManager::State::play) {
        if (startTime_ < 0.0) {
            startTime_ = now;
            if (playerManager::Instance) {
                // Copied before the finale, since SetOpenItem and SetItemMoneySpend overwrite the
                // live values and finaleBought is given the old ones.
                itemsOpenAtStart_ = playerManager::Instance->finishItemsOpen;
                moneyAtStart_ = playerManager::Instance->lastItemMoneySpend;
            }
        }
        // Only the first frame past the line counts: later ones find finishTime_ set, so the stack
        // stays as it was on arrival.
        if (finishTime_ < 0.0 && game::reachedFinish(*h)) {
            finishTime_ = now;
            stackAtFinish_ = game::wholeStack(*h);
        }
        return;
    }
    // A win or loss with no play seen since the load has no start time and is not reported.
    if (startTime_ >= 0.0 &&
        (gm->myState == gameManager::State::win || gm->myState == gameManager::State::loose))
        Report(*h, gm->myState == gameManager::State::win);
}

void levelStats::Report(const hero& h, bool won) {
    reported = true;
    const double now = engine::time().time;
    const std::string level = game::currentLevelName();
    engine::EventAnalytics& analytics = engine::services().analytics();
    using V = engine::AnalyticsValue;
    if (!won) {
        const bool inFinale = finishTime_ >= 0.0;
        const bool known = !h.LossCause().empty();
        analytics.report(
            "level_loss",
            {{"level", V(level)},
             {"object", V(known ? h.LossCause() : std::string(inFinale ? "finale" : "?"))},
             {"kind", V(known ? h.LossKind() : std::string("?"))},
             {"z", V(static_cast<std::int32_t>(std::lround(h.LossZ())))},
             {"time_ms", V(milliseconds((h.LossTime() >= 0.0 ? h.LossTime() : now) - startTime_))},
             {"in_finale", V(inFinale)}});
    }
    const levelManager* lm = levelManager::Instance.get();
    // Taken now for finale_spent: 40 at the line and 12 here give 28, while a stack that grew
    // gives 0.
    const int stackAtEnd = game::wholeStack(h);
    const bool finished = finishTime_ >= 0.0;
    analytics.report(
        "level_result",
        {{"level", V(level)},
         {"win", V(won)},
         {"play_ms", V(milliseconds(now - startTime_))},
         {"track_length", V(static_cast<std::int32_t>(std::lround(lm ? lm->startDistance : 0.f)))},
         {"reached_finish", V(finished)},
         {"stack_at_finish", V(std::int32_t{stackAtFinish_})},
         {"finale_ms", V(finished ? milliseconds(now - finishTime_) : std::int32_t{0})},
         {"finale_spent", V(std::int32_t{finished ? std::max(0, stackAtFinish_ - stackAtEnd) : 0})},
         {"finale_bought",
          V(finished ? game::finaleBought(itemsOpenAtStart_, moneyAtStart_) : std::string())}});
    analytics.flush();
}

namespace game {

int wholeStack(const hero& h) {
    int n = h.count();
    for (const auto& c : h.banknotsContainers) n += static_cast<int>(c.mySecondBanknots.size());
    return n;
}

std::string currentLevelName() {
    const levelManager* lm = levelManager::Instance.get();
    const std::string name = engine::fileStem(
        lm && lm->curLevel ? engine::Content::assetPath(lm->curLevel.get()) : std::string(),
        ".json");
    return name.empty() ? std::string("?") : name;
}

std::string triggerKind(const engine::Object& trigger) {
    for (const auto& c : trigger.components()) {
        const std::string_view t = c->typeName();
        if (t != "BoxCollider" && t != "Rigidbody") return std::string(t);
    }
    return "?";
}

const engine::Object& trackObjectOf(const engine::Object& o) {
    const engine::Object* at = &o;
    // The result trails one step behind the climb: for level > gate > plank, starting at plank, it
    // stands on gate when the climb meets the level.
    for (const engine::Object* up = at->parent(); up; up = up->parent()) {
        if (up->get<levelPrefab>()) return *at;
        at = up;
    }
    return o;
}

// Each call makes another lasting object that would report on its own, so call it once per run.
levelStats& startLevelStats(engine::World& world) {
    engine::Object& o = world.scene.create("levelStats");
    o.setDontDestroyOnLoad(true);
    return o.add<levelStats>();
}

}  // namespace game
