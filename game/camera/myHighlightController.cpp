#include "game/camera/myHighlightController.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneContext.h"

void myHighlightController::start() {
    _effect = object().get<engine::Outline>();
    minWidth = 1.f;
    maxWidth = 3.f;
    period = 1.f;
}

void myHighlightController::update() {
    if (!pulse) return;
    timer += engine::time().deltaTime;
    const float half = period / 2.f;
    float width;
    if (timer < half) {
        width = engine::lerp(minWidth, maxWidth, timer / half);
    } else if (timer < period) {
        width = engine::lerp(maxWidth, minWidth, (timer - half) / half);
    } else {
        timer = 0.f;  // the width holds for this frame
        return;
    }
    if (_effect) _effect->width = width;
}

void myHighlightController::ActivateOtline(bool _enable, engine::Color _col) {
    if (_effect) {
        _effect->color = _col;
        _effect->setEnabled(_enable);
    }
    pulse = _enable;
    engine::logInfo("HIGHLIGHT ACTIVATE OULTINE True COL RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f})",
                    _col.r, _col.g, _col.b, _col.a);
}

void myHighlightController::ActivateOtline(bool _enable) {
    if (_effect) _effect->setEnabled(_enable);
    pulse = _enable;
}

void myHighlightController::ChangeOutlineColor(engine::Color _col, bool _pulse) {
    if (_effect && _effect->color == _col) return;
    engine::logInfo("HIGHLIGHT CHANGE OULTINE COLOR RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f})", _col.r,
                    _col.g, _col.b, _col.a);
    if (_effect) _effect->color = _col;
    pulse = _pulse;
    if (!pulse && _effect) _effect->width = maxWidth;
}
