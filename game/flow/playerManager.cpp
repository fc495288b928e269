#include "game/flow/playerManager.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "game/flow/myDataFunc.h"

void playerManager::awake() { Instance = this; }

void playerManager::SetValues() {
    const myData& saved = myDataFunc::Instance->readMyData;
    mainLevel = saved.mainLevel;
    money = saved.money;
    finishItemsOpen = saved.finishItemsOpen;
    lastItemMoneySpend = saved.lastItemMoneySpend;
    for (const engine::EventHook& hook : StartIntits) hook.invoke();
}

void playerManager::SetOpenItem(int _itemNumb) {
    engine::logInfo(fmt::format("SET OPEN ITEM {}", _itemNumb));
    finishItemsOpen = _itemNumb;
}

void playerManager::SetItemMoneySpend(int _money) {
    engine::logInfo(fmt::format("SET MONEY SPEND ITEM {}", _money));
    lastItemMoneySpend = _money;
}

void playerManager::SaveValues() {
    engine::logInfo("SAVE VALUES");
    myDataFunc::Instance->WriteToJsonWithValues(mainLevel, money, finishItemsOpen, lastItemMoneySpend);
}
