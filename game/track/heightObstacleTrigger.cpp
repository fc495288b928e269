#include "game/track/heightObstacleTrigger.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/look/Renderer.h"
#include "engine/scene/SceneContext.h"
#include "game/camera/camParent.h"
#include "game/flow/gameManager.h"
#include "game/flow/soundManager.h"
#include "game/hero/hero.h"
#include "game/track/collisionLayers.h"

namespace {
constexpr float kFadeTime = 0.2f;
}

void heightObstacleTrigger::start() {
    PrepareTransparent();
    _parent = node().parent();
    if (!_model || !_parent) return;
    const float lowerEdge =
        _model->position().y - 0.5f * _model->localScale().y - _parent->position().y;
    myHeightCount = engine::roundToInt(lowerEdge / hero::settings().banknotHeight);
}

void heightObstacleTrigger::update() {
    if (alreadyTransparent) return;
    camParent* cam = hero::cam();
    if (!cam || cam->node().position().z <= node().position().z) return;
    MakeTransparent();
}

void heightObstacleTrigger::onTriggerEnter(engine::Object& other) {
    if (!collisionLayers::isHeroBody(other)) return;
    hero* h = gameManager::Instance->_hero.get();
    if (!h) return;
    const int n = h->count();
    engine::logInfo("Height Cut Trigger hero {} trig {}", n, myHeightCount);
    if (myHeightCount >= n) return;
    if (!h->alreadyInCut) playSound("cut", &object());
    h->CutMyStack(myHeightCount);
}

// The cut lock set by the bar is released only here, so one bar cuts once per pass.
void heightObstacleTrigger::onTriggerExit(engine::Object& other) {
    if (!collisionLayers::isHeroBody(other)) return;
    hero* h = gameManager::Instance->_hero.get();
    if (h && h->alreadyInCut) h->alreadyInCut = false;
}

// The bar's own transparent copy of its material is made here, ahead of play, so the frame the
// camera passes it only swaps it in.
void heightObstacleTrigger::PrepareTransparent() {
    engine::Renderer* renderer = _model ? _model->object().get<engine::Renderer>() : nullptr;
    if (alreadyTransparent || !renderer || renderer->ownsMaterial()) return;
    transparentOf_ = renderer->material;
    transparentOfRevision_ = transparentOf_ ? transparentOf_->revision() : 0;
    transparent_ = transparentOf_ ? engine::Material::instance(transparentOf_)
                                  : std::make_shared<engine::Material>();
    Transparent(*transparent_);
}

void heightObstacleTrigger::MakeTransparent() {
    engine::Renderer* renderer = _model ? _model->object().get<engine::Renderer>() : nullptr;
    // The copy made ahead serves while the renderer still draws what it was made from.
    const bool ready = renderer && transparent_ && !renderer->ownsMaterial() &&
                       renderer->material == transparentOf_ &&
                       (!transparentOf_ || transparentOf_->revision() == transparentOfRevision_);
    if (ready) {
        renderer->adoptMaterial(std::move(transparent_));
        startRoutine(Fade(kFadeTime));
    } else if (engine::Material* m = renderer ? renderer->ownMaterial() : nullptr) {
        Transparent(*m);
        startRoutine(Fade(kFadeTime));
    }
    transparent_.reset();
    transparentOf_.reset();
    alreadyTransparent = true;
}

// Premultiplied blending in the transparent queue, without depth writes.
void heightObstacleTrigger::Transparent(engine::Material& m) {
    m.setInt("_SrcBlend", 1);
    m.setInt("_DstBlend", 10);
    m.setInt("_ZWrite", 0);
    m.disableKeyword("_ALPHATEST_ON");
    m.disableKeyword("_ALPHABLEND_ON");
    m.enableKeyword("_ALPHAPREMULTIPLY_ON");
    m.renderQueue = engine::Material::kTransparentQueue;
}

engine::Routine heightObstacleTrigger::Fade(float time) {
    engine::Renderer* renderer = _model->object().get<engine::Renderer>();
    const engine::Color from = renderer->ownMaterial()->color;
    float timer = 0.f;
    while (timer < time) {
        timer += engine::time().deltaTime;
        engine::Color c = from;
        c.a = engine::lerp(1.f, 0.f, engine::inverseLerp(0.f, time, timer));
        if (auto* r = _model ? _model->object().get<engine::Renderer>() : nullptr)
            r->ownMaterial()->color = c;
        co_await engine::nextFrame();
    }
}
