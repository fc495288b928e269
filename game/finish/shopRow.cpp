#include "game/finish/shopRow.h"

#include <algorithm>

#include "game/finish/finishShop.h"
#include "game/flow/playerManager.h"

void shopRow::update() {
    if (arranged) return;
    arranged = true;
    finishShop* shop = _finishShop.get();
    if (!shop || shop->myShopItems.empty() || !playerManager::Instance) return;
    auto& items = shop->myShopItems;
    const int n = static_cast<int>(items.size());
    const int open = std::min(playerManager::Instance->finishItemsOpen, n);
    if (open <= 0 || !items[0].standObj) return;
    auto zOf = [&](int i) {
        return items[static_cast<std::size_t>(i)].standObj->node().localPosition().z;
    };
    const float first = zOf(0);
    const float shift = open < n && items[static_cast<std::size_t>(open)].standObj
                            ? zOf(open) - (first + static_cast<float>(open) * boughtStep)
                            : 0.f;
    for (int i = 0; i < n; ++i) {
        engine::Object* stand = items[static_cast<std::size_t>(i)].standObj.get();
        if (!stand) continue;
        glm::vec3 p = stand->node().localPosition();
        p.z = i < open ? first + static_cast<float>(i) * boughtStep : p.z - shift;
        stand->node().setLocalPosition(p);
    }
}
