#pragma once
// Small shared steps of the two shooting finishes: null-safe writes to the widgets, objects and
// animators they drive, the sight's colours, the aim's ranges and the layers their ray sees.
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

#include "engine/anim/Animator.h"
#include "engine/core/Math.h"
#include "engine/data/Color.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Widgets.h"

namespace finishDisplay {

inline constexpr engine::Color kHit{0.f, 1.f, 0.f, 1.f};
inline constexpr engine::Color kMiss{1.f, 0.f, 0.f, 1.f};
inline constexpr float kYawRange = 90.f;
inline constexpr float kPitchRange = 60.f;
// Every layer but the one rays ignore, as a cast with no mask asks for.
inline constexpr std::uint32_t kDefaultRayLayers = ~engine::Physics::layerBit(2);

inline void setActive(const engine::Ref<engine::Object>& o, bool on) {
    if (engine::Object* obj = o.get()) obj->setActive(on);
}

// Money left to pay or to fire, as shown: the last frame's drain may take it a little below 0,
// which reads as a broken price ("-2"); the board shows 0 there.
template <class Label>
void showNumber(const engine::Ref<Label>& label, float v) {
    if (Label* l = label.get()) l->text = fmt::format("{}", std::max(0, engine::roundToInt(v)));
}

inline void setFill(const engine::Ref<engine::FillImage>& image, float v) {
    if (engine::FillImage* f = image.get()) f->fillAmount = v;
}

inline void setAnimInt(const engine::Ref<engine::Animator>& anim, int v) {
    if (engine::Animator* a = anim.get()) a->setInteger("animInt", v);
}

}  // namespace finishDisplay
