#include "game/flow/playerManager.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "game/flow/myDataFunc.h"

namespace {

int NotNegative(const char* key, int v) {
    if (v >= 0) return v;
    engine::logWarning("SAVED {} {} BELOW 0, READ AS 0", key, v);
    return 0;
}

}  // namespace

void playerManager::awake() {
    Instance = this;
}

void playerManager::SetValues() {
    const myData& saved = myDataFunc::Instance->readMyData;
    mainLevel = saved.mainLevel;
    money = saved.money;
    // Counts below 0 cannot come from play; a hand-edited or damaged file must not index the
    // finishes' item lists with them.
    finishItemsOpen = NotNegative("finishItemsOpen", saved.finishItemsOpen);
    lastItemMoneySpend = NotNegative("lastItemMoneySpend", saved.lastItemMoneySpend);
    for (const engine::EventHook& hook : StartIntits) hook.invoke();
}

void playerManager::SetOpenItem(int _itemNumb) {
    engine::logInfo("SET OPEN ITEM {}", _itemNumb);
    finishItemsOpen = _itemNumb;
}

void playerManager::SetItemMoneySpend(int _money) {
    engine::logInfo("SET MONEY SPEND ITEM {}", _money);
    lastItemMoneySpend = _money;
}

void playerManager::SaveValues() {
    engine::logInfo("SAVE VALUES");
    myDataFunc::Instance->WriteToJsonWithValues(mainLevel, money, finishItemsOpen,
                                                lastItemMoneySpend);
}
