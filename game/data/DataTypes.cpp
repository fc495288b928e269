#include "engine/data/Codecs.h"
#include "game/GameTypes.h"
#include "game/data/LineSerialize.h"
#include "game/data/MoneySerialize.h"
#include "game/data/SoundSerialize.h"
#include "game/data/gameplaySettingsSO.h"
#include "game/data/labSO.h"
#include "game/data/levelProgressionSO.h"
#include "game/data/levelSO.h"
#include "game/data/musicSO.h"
#include "game/data/myData.h"
#include "game/data/soundBankSO.h"
#include "game/data/themeSO.h"

namespace game {

// Registers the shared records and data assets with the authored-data system.
void registerDataTypes() {
    engine::Types::record<gameplaySettingsSO>();
    engine::Types::record<MoneySerialize>();
    engine::Types::record<LineSerialize>();
    engine::Types::record<MusicSectionSerialize>();
    engine::Types::record<MusicLayerSerialize>();
    engine::Types::record<musicSO>();
    engine::Types::record<themeSO>();
    engine::Types::record<levelSO>();
    engine::Types::record<levelProgressionSO>();
    engine::Types::record<myData>();
    engine::Types::record<SoundSerialize>();
    engine::Types::record<soundBankSO>();
    engine::Types::record<skillBandSerialize>();
    engine::Types::record<labSO>();
}

}  // namespace game
