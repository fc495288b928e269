#include "game/flow/bot.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "engine/app/Options.h"
#include "engine/app/Runner.h"
#include "engine/app/World.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/data/Content.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Button.h"
#include "game/finish/finishDisplay.h"
#include "game/finish/finishItemCollider.h"
#include "game/finish/finishShootingRange.h"
#include "game/flow/gameManager.h"
#include "game/flow/inputManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/levelPrefab.h"
#include "game/flow/levelReport.h"
#include "game/flow/levelStats.h"
#include "game/flow/playerManager.h"
#include "game/flow/uiManager.h"
#include "game/hero/hero.h"
#include "game/hero/moneyStack.h"
#include "game/track/arkaMain.h"
#include "game/track/countryZone.h"
#include "game/track/currencyChangeTrigger.h"
#include "game/track/obstacleTrigger.h"
#include "game/track/shredder.h"

namespace {

constexpr float kPageDelay = 0.6f;  // pages scale in; a tap before then may miss
constexpr float kChooseTapEvery = 0.8f;
constexpr float kLaneStep = 0.25f;
constexpr int kMaxLanes = 64;
constexpr std::size_t kTrackRoom = 1024;  // track objects a level has, at most, without growing
constexpr float kBodyHalfWidth = 0.55f;
constexpr float kShredderLoss = 12.f;
constexpr float kZoneGain = 4.f;
constexpr float kZoneLoss = 6.f;
constexpr float kDeath = -1e6f;

std::uint64_t mixBits(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A number in [0, 1) from 53 bits.
double unitOf(std::uint64_t bits) {
    return static_cast<double>(bits >> 11) * (1.0 / 9007199254740992.0);
}

bool finishing(hero::State s) {
    switch (s) {
        case hero::State::finish:
        case hero::State::finishMove:
        case hero::State::shooter:
        case hero::State::chooseFinish:
        case hero::State::shooterNew:
        case hero::State::ladder:
            return true;
        default:
            return false;
    }
}

}  // namespace

void bot::update() {
    if (engine::scene().loadCount() != loadSeen_) Reset();
    const gameManager* gm = gameManager::Instance.get();
    if (!gm) return;
    pageTimer_ += engine::time().unscaledDeltaTime;
    switch (gm->myState) {
        case gameManager::State::wait:
            OnPages();
            break;
        case gameManager::State::play:
            OnPlay();
            break;
        case gameManager::State::win:
        case gameManager::State::loose:
            if (!reported_) NoteLevelEnd(gm->myState == gameManager::State::win);
            OnPages();
            break;
        default:
            break;
    }
}

void bot::Reset() {
    loadSeen_ = engine::scene().loadCount();
    // Room for a large level's track, so that neither collecting it nor gathering from it
    // allocates in play.
    track_.reserve(kTrackRoom);
    volumes_.reserve(2 * kTrackRoom);
    for (std::vector<Thing>* v : {&things_, &gathered_, &lastGathered_}) v->reserve(kTrackRoom);
    pageTimer_ = 0.f;
    aimTimer_ = 0.f;
    if (holding_) Release();
    tapped_ = false;
    reported_ = false;
    levelNumber_ = 0;
    stackAtFinish_ = -1;
    finishLineTime = -1.0;
    finaleSeconds = -1.0;
    pastCount_ = 0;
    sway_ = 0.f;
}

void bot::SetSkill(const botSkill& skill, std::uint64_t seed) {
    skill_ = skill;
    skilled_ = !skill.perfect();
    skillSeed_ = mixBits(seed);
    noiseState_ = mixBits(skillSeed_ ^ 0x5157u);
    pastCount_ = 0;
    sway_ = 0.f;
}

// The start page, the win page and the lose page each get one tap on their button.
void bot::OnPages() {
    const uiManager* ui = uiManager::Instance.get();
    if (!ui || tapped_) return;
    if (holding_) {
        Release();
        pageTimer_ = 0.f;
        return;
    }
    for (const engine::Object* page :
         {ui->startPageObj.get(), ui->winPageObj.get(), ui->loosePageObj.get()}) {
        if (!page || !page->activeInHierarchy() || page->node().localScale().x < 1.f) continue;
        if (pageTimer_ < kPageDelay) return;
        TapObject(page);
        tapped_ = true;
        return;
    }
}

void bot::OnPlay() {
    tapped_ = false;
    pageTimer_ = 0.f;
    hero* h = gameManager::Instance->_hero.get();
    if (!h) return;
    if (levelNumber_ == 0 && playerManager::Instance) {
        levelNumber_ = engine::addClamped(playerManager::Instance->mainLevel, 1);
        itemsOpenAtStart_ = playerManager::Instance->finishItemsOpen;
        moneyAtStart_ = playerManager::Instance->lastItemMoneySpend;
    }
    if (stackAtFinish_ < 0 && game::reachedFinish(*h)) {
        stackAtFinish_ = h->count();
        finishLineTime = engine::time().time;
    }
    switch (h->myState) {
        case hero::State::move:
        case hero::State::fly:
        case hero::State::escalator:
            Steer(*h);
            break;
        case hero::State::shooter:
        case hero::State::shooterNew:
            Aim();
            break;
        case hero::State::chooseFinish:
            aimTimer_ += engine::time().unscaledDeltaTime;
            if (aimTimer_ > kChooseTapEvery) {
                aimTimer_ = 0.f;
                const glm::vec2 s = engine::input().screenSize();
                Press({s.x * 0.5f, s.y * 0.5f});
                Release();
            }
            break;
        default:
            if (holding_) Release();
            break;
    }
}

void bot::Steer(hero& h) {
    const inputManager* im = inputManager::Instance.get();
    if (!im) return;
    const glm::vec2 screen = engine::input().screenSize();
    if (!holding_ || !im->pressed) {
        if (holding_) Release();
        Press({screen.x * 0.5f, screen.y * 0.3f});  // the drag is measured from here next frame
        return;
    }
    const gameplaySettingsSO& s = hero::settings();
    targetX = forceLane ? forcedX : ChooseLane(h);
    const float aim = skilled_ && !forceLane ? PlayerAim(targetX) : targetX;
    const float steer = std::clamp((aim - h.steerOriginX()) / s.positionXOffset, -1.f, 1.f);
    engine::input().move(
        {im->startPos.x + steer * screen.x / s.widthScreenDivider, im->startPos.y});
}

// What a player steers for: the lane it chose a reaction time ago, swaying about it.
float bot::PlayerAim(float target) {
    const double now = engine::time().time;
    pastAims_[pastNext_] = {now, target};
    pastNext_ = (pastNext_ + 1) % pastAims_.size();
    pastCount_ = std::min(pastCount_ + 1, pastAims_.size());
    float seen = target;
    for (std::size_t i = 1; i <= pastCount_; ++i) {
        const PastAim& p = pastAims_[(pastNext_ + pastAims_.size() - i) % pastAims_.size()];
        seen = p.x;
        if (p.time <= now - static_cast<double>(skill_.reactionDelay)) break;
    }
    // A sway that wanders and comes back within about half a second: its spread is steerNoise.
    const float dt = engine::time().deltaTime;
    if (skill_.steerNoise > 0.f && dt > 0.f) {
        const float keep = std::exp(-dt / 0.5f);
        sway_ = sway_ * keep + skill_.steerNoise * std::sqrt(1.f - keep * keep) * Gaussian();
    }
    return seen + sway_;
}

float bot::Gaussian() {
    noiseState_ = mixBits(noiseState_);
    const double u = std::max(unitOf(noiseState_), 1e-12);
    noiseState_ = mixBits(noiseState_);
    const double v = unitOf(noiseState_);
    return static_cast<float>(std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v));
}

// Whether the player gets this object wrong: decided once per object (by where it stands), so a
// player keeps its view of it from frame to frame. Both gates of a pair stand at one z.
bool bot::Misjudges(const Thing& t, float chanceRight) const {
    if (chanceRight >= 1.f) return false;
    const auto z = static_cast<std::uint64_t>(std::llround(t.zMin * 4.f) + (1ll << 40));
    std::uint64_t key = skillSeed_ ^ (z * 0x100000001B3ull);
    if (t.kind == Thing::Kind::pile)
        key ^= static_cast<std::uint64_t>(std::llround(t.xMin * 4.f) + (1ll << 20)) << 44;
    return unitOf(mixBits(key)) >= static_cast<double>(chanceRight);
}

// Shooting finishes: hold and sweep slowly across the targets. In a range of prizes the gun is
// steered onto the cheapest prize not yet won and held there, as a player holds it on what it
// wants: a sweep across three prizes would pay a little toward each and win none.
void bot::Aim() {
    aimTimer_ += engine::time().unscaledDeltaTime;
    const glm::vec2 s = engine::input().screenSize();
    glm::vec2 p{s.x * (0.5f + 0.18f * std::sin(aimTimer_ * 1.3f)),
                s.y * (0.4f + 0.06f * std::sin(aimTimer_ * 0.7f))};
    const float miss = PrizeMiss();
    if (!holding_) {
        if (miss == miss) p.x = s.x * 0.5f;
        aimX_ = p.x;
        Press(p);
        return;
    }
    if (miss == miss) {
        // The range turns the shooter by a quarter turn for half the screen's width of drag;
        // half the miss a frame settles without overshoot.
        aimX_ += 0.5f * miss / finishDisplay::kYawRange * (s.x * 0.5f);
        p.x = aimX_;
    }
    engine::input().move(p);
}

// How far, in degrees of yaw, the gun's ray passes beside the cheapest prize of a range not yet
// won; NaN when no such prize is in play (a single figure, a house, or nothing left).
float bot::PrizeMiss() const {
    constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
    const levelManager* lm = levelManager::Instance.get();
    const levelPrefab* level = lm ? lm->_levelPrefab.get() : nullptr;
    const finishShootingRange* range = level ? level->_finishShootingRange.get() : nullptr;
    if (!range || range->singleItem || !range->underControl || !range->weaponObj) return kNone;
    const ShootingRangeItemsSerialize* best = nullptr;
    for (const ShootingRangeItemsSerialize& item : range->myItems)
        if (!item.owned && item.myCollider && item.myCollider->object().activeInHierarchy() &&
            (!best || item.currentPrice < best->currentPrice))
            best = &item;
    if (!best) return kNone;
    const engine::Node& gun = range->weaponObj->node();
    const glm::vec3 from = gun.position();
    const glm::vec3 ray = -gun.right();
    const glm::vec3 to = best->myCollider->node().position();
    const float want = std::atan2(to.x - from.x, to.z - from.z);
    const float have = std::atan2(ray.x, ray.z);
    float d = glm::degrees(want - have);
    if (d > 180.f) d -= 360.f;
    if (d < -180.f) d += 360.f;
    return d;
}

void bot::TapObject(const engine::Object* page) {
    const engine::Button* button = page->getInChildren<engine::Button>();
    if (!button) return;
    Press(engine::ui::rectOf(*button).center());
    Release();
}

void bot::Press(glm::vec2 p) {
    engine::input().press(p);
    holding_ = true;
}

void bot::Release() {
    engine::input().release();
    holding_ = false;
}

float bot::ChooseLane(const hero& h) {
    const levelManager* lm = levelManager::Instance.get();
    const levelPrefab* level = lm ? lm->_levelPrefab.get() : nullptr;
    const float limit = hero::settings().xMoveLimit;
    const float lo = std::max(h.minX(), -limit);
    const float hi = std::min(h.maxX(), limit);
    if (!level || lo > hi) return std::clamp(targetX, lo, hi);
    Gather(level->object(), h.node().position().z);
    std::array<float, kMaxLanes> scores{};
    int lanes = 0;
    for (float x = lo; x <= hi + 1e-4f && lanes < kMaxLanes; x += kLaneStep)
        scores[lanes++] = LaneScore(h, x);
    // Seeking a loss, the earliest death scores highest and the thinnest stack next.
    if (seekLoss)
        for (int i = 0; i < lanes; ++i) scores[i] = -scores[i];
    const float best = *std::max_element(scores.begin(), scores.begin() + lanes);
    // Of the runs of lanes that all do best, the nearest one; its middle keeps the body well
    // inside what it aims for.
    float choice = targetX;
    float nearest = 1e9f;
    for (int i = 0; i < lanes;) {
        if (scores[i] < best - 0.5f) {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < lanes && scores[j + 1] >= best - 0.5f) ++j;
        const float a = lo + kLaneStep * static_cast<float>(i);
        const float b = lo + kLaneStep * static_cast<float>(j);
        const float away = targetX < a ? a - targetX : (targetX > b ? targetX - b : 0.f);
        if (away < nearest) {
            nearest = away;
            choice = 0.5f * (a + b);
        }
        i = j + 1;
    }
    return choice;
}

// Once per level: the walk of the whole level for its track objects (inactive ones too, as they
// may show up later).
void bot::Collect(const engine::Object& level) {
    // The lists keep their room from level to level, so collecting again allocates nothing.
    track_.clear();
    volumes_.clear();
    trackOf_ = level.id();
    trackChildren_ = level.node().childCount();
    struct Walk {
        std::vector<TrackObject>& out;
        std::vector<engine::Handle<engine::BoxCollider>>& volumes;
        void firstVolumes(const engine::Object& o) {
            if (auto* v = o.get<engine::BoxCollider>()) volumes.emplace_back(v);
            for (const engine::Node* child : o.node().children()) firstVolumes(child->object());
        }
        void add(Thing::Kind kind, const engine::Component& c, bool inChildren) {
            TrackObject t{kind, const_cast<engine::Component*>(&c), volumes.size(), 0, out.size()};
            if (inChildren)
                firstVolumes(c.object());
            else if (auto* v = c.object().get<engine::BoxCollider>())
                volumes.emplace_back(v);
            t.volumeCount = volumes.size() - t.firstVolume;
            out.push_back(t);
        }
        void visit(const engine::Object& o) {
            // By the component's own type name, through the track types' registration: every
            // track type says there what it is to the bot.
            for (const auto& comp : o.components()) {
                const engine::Component* c = comp.get();
                const trackPiece* p = trackPieceOf(c->typeName());
                if (p && p->bot != Thing::Kind::unknown && p->bot != Thing::Kind::passes)
                    add(p->bot, *c, p->volumesInChildren);
            }
            for (const engine::Node* child : o.node().children()) visit(child->object());
        }
    };
    Walk{track_, volumes_}.visit(level);
    // Kinds in the order the scene scan used to meet them, so equal scores break the same way.
    std::sort(track_.begin(), track_.end(), [](const TrackObject& a, const TrackObject& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.found < b.found;
    });
}

void bot::Gather(const engine::Object& level, float heroZ) {
    // Again for a new level, or when objects join or leave its top.
    if (!(trackOf_ == level.id()) || trackChildren_ != level.node().childCount()) Collect(level);
    gathered_.clear();
    for (const TrackObject& t : track_) {
        const engine::Component* c = t.c.get();
        if (!c || !c->object().activeInHierarchy()) continue;
        if (t.kind == Thing::Kind::pile && static_cast<const moneyStack*>(c)->alreadyGet) continue;
        const engine::BoxCollider* v = nullptr;
        for (std::size_t i = t.firstVolume; i < t.firstVolume + t.volumeCount; ++i)
            if (const engine::BoxCollider* b = volumes_[i].get();
                b && b->object().activeInHierarchy()) {
                v = b;
                break;
            }
        if (!v || !v->isActiveAndEnabled()) continue;
        const engine::Aabb b = v->worldBounds();
        if (b.max.y < 0.f || b.max.z < heroZ - 0.6f || b.min.z > heroZ + lookAhead) continue;
        gathered_.push_back({t.kind, b.min.x, b.max.x, b.min.z, b.max.z, c});
    }
    // Most frames see what the last one saw (the track stands still): the same list sorts the
    // same way, ties included, so the sorted one is kept.
    if (gathered_ == lastGathered_) return;
    lastGathered_.swap(gathered_);
    things_.assign(lastGathered_.begin(), lastGathered_.end());
    std::sort(things_.begin(), things_.end(),
              [](const Thing& a, const Thing& b) { return a.zMin < b.zMin; });
}

// Plays the lane forward: the stack it would leave, or a death (later deaths rank higher).
float bot::LaneScore(const hero& h, float x) const {
    float n = static_cast<float>(h.count());
    auto money = h.myMoneyState;
    for (const Thing& t : things_) {
        if (t.xMax < x - kBodyHalfWidth || t.xMin > x + kBodyHalfWidth) continue;
        float loss = 0.f;
        switch (t.kind) {
            case Thing::Kind::pile: {
                const auto* p = static_cast<const moneyStack*>(t.c);
                const float size = static_cast<float>(
                    std::max<int>(p->stackCount, static_cast<int>(p->myBanknots.size())));
                if (p->myMoneyType == money ||
                    (skilled_ && Misjudges(t, skill_.pileNotice)))  // taken for its own
                    n += size;
                else
                    loss = size;
                break;
            }
            case Thing::Kind::gate: {
                const auto* g = static_cast<const arkaMain*>(t.c);
                const float c = static_cast<float>(g->BanknotCount(static_cast<int>(n)));
                // A misjudged pair of gates is read the wrong way round.
                const bool up = g->myRole == arkaMain::Role::increase;
                if (skilled_ && Misjudges(t, skill_.gatePick)) {
                    if (up)
                        loss = std::min(c, n - 1.f);
                    else
                        n += c;
                } else if (up)
                    n += c;
                else
                    loss = c;
                break;
            }
            case Thing::Kind::obstacle:
                loss = static_cast<float>(static_cast<const obstacleTrigger*>(t.c)->reduceCount);
                break;
            case Thing::Kind::shredder:
                n = std::max(1.f, n - kShredderLoss);
                break;
            case Thing::Kind::zone:
                n = static_cast<const countryZone*>(t.c)->myMoneyType == money
                        ? n + kZoneGain
                        : std::max(1.f, n - kZoneLoss);
                break;
            case Thing::Kind::currencyGate:
                money = static_cast<const currencyChangeTrigger*>(t.c)->myMoneyType;
                break;
            case Thing::Kind::unknown:
            case Thing::Kind::passes:
                break;  // never collected
        }
        if (loss >= n) return kDeath + t.zMin;
        n -= loss;
    }
    return n;
}

void bot::NoteLevelEnd(bool won) {
    reported_ = true;
    if (holding_) Release();
    const std::string stack =
        stackAtFinish_ < 0 ? std::string("-") : fmt::format("{}", stackAtFinish_);
    if (finishLineTime >= 0.0) finaleSeconds = engine::time().time - finishLineTime;
    const std::string finale =
        finaleSeconds < 0.0 ? std::string("-") : fmt::format("{:.1f} s", finaleSeconds);
    const std::string line = fmt::format(
        "LEVEL {}: stack at the finish {}, finale {}, {}; {} ({})", levelNumber_, stack, finale,
        game::finaleBought(itemsOpenAtStart_, moneyAtStart_), won ? "won" : "lost", levelName());
    engine::logInfo("BOT {}", line);
    reports.push_back(line);
    ++levelsPlayed;
    if (!demo) return;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    const levelManager* lm = levelManager::Instance.get();
    const int all = lm && lm->_levelProgression
                        ? static_cast<int>(lm->_levelProgression->allLevelsMain.size())
                        : 0;
    if (levelsPlayed < (demoLevels > 0 ? demoLevels : all)) return;
    std::printf("DEMO DONE: %d levels played\n", levelsPlayed);
    std::fflush(stdout);
    engine::requestStop(0);
}

// The level's name: its asset's file name.
std::string bot::levelName() const {
    return game::currentLevelName();
}

namespace game {

bool reachedFinish(const hero& h) {
    return h.inGates || finishing(h.myState);
}

void startBot(engine::World& world, const engine::RunOptions& options) {
    if (!options.bot && !options.demo) return;
    if ((options.demo || options.report) && options.dataDir.empty()) {
        // A demo or a report starts from a fresh save and leaves the player's own progress alone.
        const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                          (options.demo ? "stackrun-demo" : "stackrun-report");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        world.storage.setDirectory(dir.string());
    }
    // The demo's own lines (the report's) are its output; the log still goes to --log.
    if (options.demo || options.report) engine::Log::setEcho(false);
    engine::Object& o = world.scene.create("bot");
    o.setDontDestroyOnLoad(true);
    o.add<bot>().demo = options.demo;
    if (options.report) startReport(world);
}

}  // namespace game
