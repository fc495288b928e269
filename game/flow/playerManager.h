#pragma once
// The player's four saved values in memory, and the start of the start-up chain: once the save
// file is read it takes the values and fires the hooks that prepare the level and the screens.
#include <vector>

#include "engine/data/Reflect.h"

class playerManager : public engine::Component {
    ENGINE_COMPONENT(playerManager)
public:
    static inline engine::Ref<playerManager> Instance;
    int mainLevel = 0;
    int money = 0;
    int finishItemsOpen = 0;
    int lastItemMoneySpend = 0;
    std::vector<engine::EventHook> StartIntits;

    void awake() override;

    void SetValues();
    void SetOpenItem(int _itemNumb);
    void SetItemMoneySpend(int _money);
    void SaveValues();

    template <class R>
    static void reflect(R& r) {
        r.field("mainLevel", &playerManager::mainLevel)
            .field("money", &playerManager::money)
            .field("finishItemsOpen", &playerManager::finishItemsOpen)
            .field("lastItemMoneySpend", &playerManager::lastItemMoneySpend)
            .field("StartIntits", &playerManager::StartIntits)
            .op("SetValues", &playerManager::SetValues)
            .op("SetOpenItem", &playerManager::SetOpenItem)
            .op("SetItemMoneySpend", &playerManager::SetItemMoneySpend)
            .op("SaveValues", &playerManager::SaveValues);
    }
};
