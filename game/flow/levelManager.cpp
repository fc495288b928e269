#include "game/flow/levelManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>

#include "engine/anim/ModelFile.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/data/Content.h"
#include "engine/look/Camera.h"
#include "game/flow/GameSetup.h"
#include "game/flow/gameManager.h"
#include "game/flow/levelStackBound.h"
#include "game/flow/levelTheme.h"
#include "game/flow/myDataFunc.h"
#include "game/flow/playerManager.h"
#include "game/flow/uiManager.h"

void levelManager::awake() {
    Instance = this;
    // A level named on the command line is played the way a designer's debug level is.
    if (auto forced = game::forcedLevel()) {
        debugMode = true;
        _debugLevel = forced;
    }
    ReadFirstLevelAhead();
}

void levelManager::update() {
    if (ahead_.first < ahead_.end)
        if (const auto* level = Candidate(ahead_, ahead_.first++))
            ReadLevelAhead(*level, !ahead_.pool);
    ProgressUpdate();
}

void levelManager::SetValues() {
    // An empty entry is no level to play; one whose data or template does not build is
    // replaced (LoadLevel).
    const engine::DeferredAsset<levelSO>* chosen = debugMode ? &_debugLevel : ChooseLevel();
    curLevel = chosen ? BuildLevel(*chosen) : nullptr;
    const engine::Prefab prefab = chosen && *chosen ? LoadLevel() : engine::Prefab();
    if (!prefab) {
        engine::logError("NO LEVEL TO PLAY");
        return;
    }
    engine::Object& level = prefab.spawn(glm::vec3(0.f), glm::quat(1.f, 0.f, 0.f, 0.f));
    level.node().setLocalScale(glm::vec3(1.f));
    _levelPrefab = level.get<levelPrefab>();
    if (_levelPrefab) _levelPrefab->Init();
    finishPoint = FindFinishPoint();
    if (const themeSO* theme = curLevel->theme ? curLevel->theme.get() : _defaultTheme.get()) {
        const camParent* rig =
            gameManager::Instance ? gameManager::Instance->_camParent.get() : nullptr;
        engine::Node* camNode = rig ? rig->camNode() : nullptr;
        engine::Camera* cam = camNode ? camNode->object().get<engine::Camera>() : nullptr;
        game::applyTheme(*theme, level, level.node().find("ground"), finishPoint.get(), cam);
    }
    hero* h = gameManager::Instance->_hero.get();
    if (finishPoint && h) startDistance = finishPoint->position().z - h->node().position().z;
    if (h) {
        h->Init();
        h->MakeCopiesForLevel(game::largestStack(level.node(), h->count()));
    }
    FinishReadingModels();
}

// Every model the level names was named ahead (while the scene loaded, or on the results page
// before it), so this waits for no more than the background reader still had to do: no frame
// of the level reads one. One that a frame had to read itself all the same is named here, at
// the next load; those read before this content's first load are another game's (a process
// may play several, one after the other).
void levelManager::FinishReadingModels() {
    engine::ModelFile::finishReading();
    static std::weak_ptr<engine::Content> reportingFor;
    const std::vector<std::string> reads = engine::ModelFile::takeGameThreadReads();
    const engine::Content* content = engine::Content::current();
    if (!content || !content->is(reportingFor)) {
        reportingFor = content ? content->weak() : std::weak_ptr<engine::Content>();
        return;
    }
    for (const std::string& name : reads)
        engine::logWarning("MODEL READ ON THE GAME THREAD {}", name);
}

MoneySerialize levelManager::GetMoneyPackage(gameplaySettingsSO::MoneyType _moneyType) const {
    if (curLevel)
        for (const MoneySerialize& m : curLevel->myMoneys)
            if (m.myMoneyType == _moneyType) return m;
    engine::logWarning("CANT FIND MONEY SUCH TYPE");
    // The asked currency without a look: banknotes still count, they only lack their material.
    MoneySerialize none;
    none.myMoneyType = _moneyType;
    return none;
}

void levelManager::FinishLevelFunc(int) {
    gameManager::Instance->SetState(gameManager::State::win);
}

// A moment into a won level's results page. The next main level's data and template are built
// now, so its load parses nothing; past the main levels the load draws a level of the pool at
// random, so every one of them is read ahead, one a frame. Either way the models they name are
// then read in the background before the load.
void levelManager::ReadNextLevelAhead() {
    if (debugMode || !playerManager::Instance) return;  // a debug level plays again: read already
    ahead_ = CandidatesAt(playerManager::Instance->mainLevel);
    if (ahead_.pool || ahead_.first >= ahead_.end) return;
    std::vector<std::string> ignored;  // a level that does not build reports it when played
    if (const auto* next = Candidate(ahead_, ahead_.first))
        if (const engine::Asset<levelSO> level = next->load(&ignored))
            if (level->levelPrefab) level->levelPrefab.load(&ignored);
}

// The session's first level is chosen on the first frame, once the save file is read; the save
// is read ahead here, while the scene loads, and so is the level it names: a main level's data
// and template are built, so that frame parses nothing; past the main levels the models of every
// pool level are named, as that frame draws one of them. Either way the first frame finds the
// models read.
void levelManager::ReadFirstLevelAhead() const {
    if (debugMode) {
        ReadLevelAhead(_debugLevel, true);
        return;
    }
    const myDataFunc* save = myDataFunc::Instance.get();
    if (!save) return;
    const Candidates c = CandidatesAt(save->PeekSavedData().mainLevel);
    for (std::size_t i = c.first; i < c.end; ++i)
        if (const auto* level = Candidate(c, i)) ReadLevelAhead(*level, !c.pool);
}

levelManager::Candidates levelManager::CandidatesAt(int mainLevel) const {
    if (!_levelProgression) return {};
    const std::size_t mains = _levelProgression->allLevelsMain.size();
    const std::size_t pool = _levelProgression->levelsRandom.size();
    const auto n = static_cast<std::size_t>(std::max(mainLevel, 0));
    if (n < mains) return {false, n, n + 1};
    if (pool > 0) return {true, 0, pool};
    return mains > 0 ? Candidates{false, mains - 1, mains} : Candidates{};
}

const engine::DeferredAsset<levelSO>* levelManager::Candidate(const Candidates& c,
                                                              std::size_t i) const {
    if (!_levelProgression) return nullptr;
    const LevelList& list =
        c.pool ? _levelProgression->levelsRandom : _levelProgression->allLevelsMain;
    return i < list.size() ? &list[i] : nullptr;
}

// Names the models of a level, its theme's (or the default theme's) among them. `build`: its
// data and template are built (which names their models) and the theme's files walked; else
// every file is walked for the models it reaches, and nothing is built, so the level's load
// builds it as it would have. Built without a word: a level that does not build reports its
// errors (and counts as broken) when it is played.
void levelManager::ReadLevelAhead(const engine::DeferredAsset<levelSO>& level, bool build) const {
    engine::Content* content = engine::Content::current();
    if (!content || !level) return;
    const auto walk = [content](const themeSO* theme) {
        if (theme) engine::readModelsAhead(*content, engine::Content::assetPath(theme));
    };
    if (!build) {
        engine::readModelsAhead(*content, level.name());
        walk(_defaultTheme.get());
        return;
    }
    std::vector<std::string> ignored;
    const engine::Asset<levelSO> data = content->asset<levelSO>(level.name(), &ignored);
    if (!data) return;
    if (data->levelPrefab) content->prefab(data->levelPrefab.name(), &ignored);
    walk(data->theme ? data->theme.get() : _defaultTheme.get());
}

void levelManager::LooseLevelFunc() {
    gameManager::Instance->SetState(gameManager::State::loose);
}

const engine::DeferredAsset<levelSO>* levelManager::ChooseLevel() {
    if (!_levelProgression) return nullptr;
    playerManager& pm = *playerManager::Instance;
    if (pm.mainLevel < 0) {
        engine::logWarning(
            fmt::format("SAVED LEVEL {} BELOW 0, PLAYING FROM THE FIRST LEVEL", pm.mainLevel));
        pm.mainLevel = 0;
    }
    // The same candidates the reading ahead names, so it reads what is chosen here.
    const Candidates c = CandidatesAt(pm.mainLevel);
    if (!c.pool) {
        if (pm.mainLevel >= static_cast<int>(_levelProgression->allLevelsMain.size()))
            engine::logWarning("RANDOM LEVEL POOL IS EMPTY, PLAYING THE LAST MAIN LEVEL");
        return c.first < c.end ? Candidate(c, c.first) : nullptr;
    }
    inRandom = true;
    originalLevelNumb = engine::Random::range(0, static_cast<int>(c.end));
    return Candidate(c, static_cast<std::size_t>(originalLevelNumb));
}

// A level's data is built when the level is chosen. One that does not build is logged (file,
// object, field) and left null, so LoadLevel plays another in its place.
engine::Asset<levelSO> levelManager::BuildLevel(const engine::DeferredAsset<levelSO>& level) {
    if (!level) return nullptr;
    std::vector<std::string> errors;
    engine::Asset<levelSO> built = level.load(&errors);
    if (built) return built;
    for (const std::string& e : errors) engine::logError(e);
    engine::logError(fmt::format("LEVEL {} DOES NOT LOAD", level.name()));
    return nullptr;
}

// A level's data and template are built when the level is first played. One that turns out
// broken is not spawned at all: its errors are logged (file, object, field), and outside debug
// mode the first level of the random pool, else of the main list, that loads is played in its
// place. The saved counter is not touched, so a win there moves the player on past the broken
// level.
engine::Prefab levelManager::LoadLevel() {
    std::vector<std::string> errors;
    if (curLevel) {
        if (!curLevel->levelPrefab) return {};
        if (engine::Prefab p = curLevel->levelPrefab.load(&errors)) return p;
        for (const std::string& e : errors) engine::logError(e);
        engine::logError(fmt::format("LEVEL {} DOES NOT LOAD", curLevel->levelPrefab.name()));
    }
    if (debugMode || !_levelProgression) return {};
    for (const auto* list : {&_levelProgression->levelsRandom, &_levelProgression->allLevelsMain})
        for (const engine::DeferredAsset<levelSO>& ref : *list) {
            errors.clear();
            const engine::Asset<levelSO> other = ref.load(&errors);
            if (!other || other == curLevel || !other->levelPrefab) continue;
            errors.clear();
            if (engine::Prefab p = other->levelPrefab.load(&errors)) {
                engine::logWarning(fmt::format("PLAYING {} INSTEAD", other->levelPrefab.name()));
                curLevel = other;
                return p;
            }
        }
    return {};
}

engine::Node* levelManager::FindFinishPoint() const {
    const levelPrefab* level = _levelPrefab.get();
    if (!level) return nullptr;
    switch (level->myFinishType) {
        case levelPrefab::FinishType::fps:
            return level->_finishShootingRange ? level->_finishShootingRange->node().parent()
                                               : nullptr;
        case levelPrefab::FinishType::shop:
            return level->_finishShop ? level->_finishShop->node().parent() : nullptr;
        case levelPrefab::FinishType::branches:
            return level->_branchFinish ? level->_branchFinish->finPoint.get() : nullptr;
    }
    return nullptr;
}

void levelManager::ProgressUpdate() {
    const engine::Node* finish = finishPoint.get();
    const hero* h = gameManager::Instance ? gameManager::Instance->_hero.get() : nullptr;
    const uiManager* ui = uiManager::Instance.get();
    const upPanelUI* panel = ui ? ui->_upPanelUi.get() : nullptr;
    if (!finish || !h || !panel || !panel->fillImage) return;
    const float remaining = finish->position().z - h->node().position().z;
    panel->fillImage->fillAmount = engine::inverseLerp(startDistance, 0.f, remaining);
}
