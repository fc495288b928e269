#include "engine/app/EngineTypes.h"

#include "engine/anim/Animator.h"
#include "engine/anim/CookedModel.h"
#include "engine/anim/IkSolver.h"
#include "engine/anim/ModelFile.h"
#include "engine/data/FileAsset.h"
#include "engine/data/Reflect.h"
#include "engine/look/Camera.h"
#include "engine/look/Outline.h"
#include "engine/look/ParticleEmitter.h"
#include "engine/look/Renderer.h"
#include "engine/look/WorldText.h"
#include "engine/physics/Physics.h"
#include "engine/platform/AnalyticsSettings.h"
#include "engine/platform/DisplaySettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Widgets.h"

namespace engine {

namespace {
void reflectBoxCollider(Reflector<BoxCollider>& r) {
    r.field("center", &BoxCollider::center)
        .field("size", &BoxCollider::size)
        .field("isTrigger", &BoxCollider::isTrigger);
}
void reflectRigidbody(Reflector<Rigidbody>& r) {
    r.field("mass", &Rigidbody::mass)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("velocity", &Rigidbody::velocity);
}
}  // namespace

void registerEngineTypes() {
    Types::component<BoxCollider>(&reflectBoxCollider);
    Types::component<Rigidbody>(&reflectRigidbody);
    Types::record<DisplaySettings>();
    Types::record<AnalyticsSettings>();
    // Looks, animation and screen widgets.
    Types::component<Renderer>();
    Types::component<SpriteRenderer>();
    Types::component<ParticleEmitter>();
    Types::component<WorldText>();
    Types::component<Camera>();
    Types::component<Outline>();
    Types::record<IkEffector>();
    Types::component<IkSolver>();
    Types::record<AnimFloat>();
    Types::record<AnimState>();
    Types::record<AnimTransition>();
    Types::record<AnimClipEvent>();
    Types::record<AnimatorController>();
    Types::component<Animator>();
    registerFileLoader(".glb", &loadModelFile, kCookedSuffix);
    Types::component<Widget>();
    Types::component<Canvas>();
    Types::component<TextLabel>();
    Types::component<Image>();
    Types::component<FillImage>();
    Types::component<Button>();
    Types::component<Toggle>();
}

}  // namespace engine
