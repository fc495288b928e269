#include "engine/data/Reflect.h"
#include "game/GameTypes.h"
#include "game/camera/FallowTarget.h"
#include "game/camera/SpinObj.h"
#include "game/camera/camParent.h"
#include "game/camera/ikAnimTransiction.h"
#include "game/camera/lossFeedback.h"
#include "game/camera/myHighlightController.h"
#include "game/camera/numberPrefab.h"
#include "game/camera/oneShot.h"
#include "game/camera/worldText.h"

namespace game {

// Registers the camera types with the authored-data system.
void registerCameraTypes() {
    engine::Types::component<camParent>();
    engine::Types::component<myHighlightController>();
    engine::Types::component<numberPrefab>();
    engine::Types::component<lossFeedback>();
    engine::Types::component<worldText>();
    engine::Types::component<oneShot>();
    engine::Types::component<SpinObj>();
    engine::Types::component<FallowTarget>();
    engine::Types::component<ikAnimTransiction>();
}

}  // namespace game
