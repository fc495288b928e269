#pragma once
// Chooses the level from the saved counter, spawns it at the origin, finds its finish point,
// prepares the hero and fills the progress bar. Also the gateway to the authored settings and
// the current level's definition. Dresses the level in its theme. Reads ahead the levels the
// next load can play, so that their models are read before the frames that draw them.
#include <cstddef>
#include <vector>

#include "engine/data/Reflect.h"
#include "game/data/MoneySerialize.h"
#include "game/data/gameplaySettingsSO.h"
#include "game/data/levelProgressionSO.h"
#include "game/data/levelSO.h"
#include "game/data/themeSO.h"
#include "game/flow/levelPrefab.h"

class levelManager : public engine::Component {
    ENGINE_COMPONENT(levelManager)
public:
    static inline engine::Ref<levelManager> Instance;
    engine::Asset<gameplaySettingsSO> _gameplaySettingsSo;
    bool debugMode = false;
    engine::DeferredAsset<levelSO> _debugLevel;
    engine::Asset<levelProgressionSO> _levelProgression;
    engine::Asset<themeSO> _defaultTheme;  // for levels that name no theme

    engine::Asset<levelSO> curLevel;
    float finishMult = 0.f;
    int finishBanknotsCount = 0;
    engine::Ref<levelPrefab> _levelPrefab;
    int originalLevelNumb = 0;
    bool inRandom = false;
    engine::Ref<engine::Node> finishPoint;
    float startDistance = 0.f;

    void awake() override;
    void update() override;

    void SetValues();
    MoneySerialize GetMoneyPackage(gameplaySettingsSO::MoneyType _moneyType) const;
    void FinishLevelFunc(int mon);
    void LooseLevelFunc();

    template <class R>
    static void reflect(R& r) {
        r.field("_gameplaySettingsSo", &levelManager::_gameplaySettingsSo)
            .field("debugMode", &levelManager::debugMode)
            .field("_debugLevel", &levelManager::_debugLevel)
            .field("_levelProgression", &levelManager::_levelProgression)
            .field("_defaultTheme", &levelManager::_defaultTheme)
            .field("curLevel", &levelManager::curLevel)
            .field("finishMult", &levelManager::finishMult)
            .field("finishBanknotsCount", &levelManager::finishBanknotsCount)
            .field("_levelPrefab", &levelManager::_levelPrefab)
            .field("originalLevelNumb", &levelManager::originalLevelNumb)
            .field("inRandom", &levelManager::inRandom)
            .field("finishPoint", &levelManager::finishPoint)
            .field("startDistance", &levelManager::startDistance)
            .op("SetValues", &levelManager::SetValues)
            .op("FinishLevelFunc", &levelManager::FinishLevelFunc)
            .op("LooseLevelFunc", &levelManager::LooseLevelFunc);
    }

    // A won level's results page: builds the next main level's data and template, and names
    // the models of what the next load can play (that level, or past the main levels every
    // level of the random pool, one a frame), so they are read in the background before it.
    void ReadNextLevelAhead();

private:
    using LevelList = std::vector<engine::DeferredAsset<levelSO>>;
    struct Candidates {  // [first, end) of the main list or of the random pool
        bool pool = false;
        std::size_t first = 0, end = 0;
    };

    const engine::DeferredAsset<levelSO>* ChooseLevel();  // null when there is none to choose
    // The levels ChooseLevel can pick with the counter at `mainLevel`, without its warnings.
    Candidates CandidatesAt(int mainLevel) const;
    const engine::DeferredAsset<levelSO>* Candidate(const Candidates& c, std::size_t i) const;
    void ReadFirstLevelAhead() const;
    void ReadLevelAhead(const engine::DeferredAsset<levelSO>& level, bool build) const;
    static void FinishReadingModels();
    static engine::Asset<levelSO> BuildLevel(const engine::DeferredAsset<levelSO>& level);
    engine::Prefab LoadLevel();
    engine::Node* FindFinishPoint() const;
    void ProgressUpdate();

    Candidates ahead_;  // still to read ahead, one a frame
};
