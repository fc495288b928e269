#include "game/track/arkaMain.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneContext.h"
#include "engine/tween/Tweens.h"
#include "game/flow/gameManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/soundManager.h"
#include "game/hero/hero.h"

namespace {
constexpr float kNeighborSink = 20.f;
constexpr float kIncreaseDelay = 0.2f;
}  // namespace

void arkaMain::start() {
    const bool increase = myRole == Role::increase;
    if (upArrsObj) upArrsObj->setActive(increase);
    if (downArrsObj) downArrsObj->setActive(!increase);
    if (myText) myText->text = Caption();
    if (myGlowSpriteR) myGlowSpriteR->color = spriteColor;
    for (auto* arrows : {upArrsObj.get(), downArrsObj.get()})
        if (arrows)
            if (auto* sprite = arrows->get<engine::SpriteRenderer>()) sprite->color = spriteColor;
}

std::string arkaMain::Caption() const {
    const bool add = myType == Type::add_sub;
    const char* sign = myRole == Role::increase ? (add ? "+" : "x") : (add ? "-" : "/");
    return fmt::format("{}{}", sign, influenceAmout);
}

int arkaMain::BanknotCount(int n) const {
    const float k = influenceAmout;
    if (myType == Type::add_sub) return static_cast<int>(std::trunc(k));
    if (myRole == Role::increase) return engine::roundToInt(k * static_cast<float>(n));
    return engine::roundToInt(static_cast<float>(n) / k);
}

void arkaMain::GetPlayerInTrigger() {
    engine::logInfo("ARKA GET PLAYER");
    hero* h = gameManager::Instance ? gameManager::Instance->_hero.get() : nullptr;
    if (!h) return;
    const int n = h->count();
    const int c = BanknotCount(n);
    const auto& settings = levelManager::Instance->_gameplaySettingsSo;
    const glm::vec3 here = node().position();

    if (myRole == Role::reduce) {
        playSound("gateDown", &object());
        h->DeleteRangeBanknots(n - c, c, fakeText);
        if (settings->buff2EffectPrefab)
            settings->buff2EffectPrefab.take(here, glm::quat(1, 0, 0, 0));
        engine::scene().destroy(object());
        SinkNeighbor();
        return;
    }

    if (!h->alreadyInCut) playSound("gateUp", &object());
    h->AddRangeBanknots(n - 1, c, fakeText);
    engine::tweens().delayedCall(
        kIncreaseDelay,
        [this] {
            const auto& s = levelManager::Instance->_gameplaySettingsSo;
            if (s->buffEffectPrefab)
                s->buffEffectPrefab.take(node().position(), glm::quat(1, 0, 0, 0));
            SinkNeighbor();
            engine::scene().destroy(object());
        },
        true, &object());
}

// The other gate of the pair drops out of reach but stays in the level.
void arkaMain::SinkNeighbor() {
    engine::Object* neighbor = arkaNeighbor.get();
    if (!neighbor) return;
    engine::tweens().move(*neighbor,
                          neighbor->node().position() - glm::vec3(0.f, kNeighborSink, 0.f), 1.f);
}
