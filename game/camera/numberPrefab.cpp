#include "game/camera/numberPrefab.h"

#include <fmt/format.h>

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneContext.h"

namespace {
constexpr float kLife = 5.f;
constexpr float kRise = 40.f;
constexpr engine::Color kGreen{0.f, 1.f, 0.f, 1.f};
constexpr engine::Color kRed{1.f, 0.f, 0.f, 1.f};
}  // namespace

void numberPrefab::update() {
    if (!move) return;
    timer += engine::time().deltaTime;
    glm::vec3 p = node().position();
    p.y = startY + kRise * engine::inverseLerp(0.f, kLife, timer);
    node().setPosition(p);
    if (timer > kLife) engine::scene().destroy(object());
}

void numberPrefab::Init(const std::string& _fake, bool _reduce) {
    if (myText) {
        myText->text = _fake;
        myText->color = _reduce ? kRed : kGreen;
    }
    StartRise();
}

void numberPrefab::Init(int _numb) {
    if (myText) {
        myText->text = _numb >= 0 ? fmt::format("+{}", _numb) : fmt::format("{}", _numb);
        myText->color = _numb >= 0 ? kGreen : kRed;
    }
    StartRise();
}

void numberPrefab::StartRise() {
    startY = node().position().y;
    move = true;
}
