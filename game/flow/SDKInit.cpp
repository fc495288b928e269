#include "game/flow/SDKInit.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Services.h"
#include "engine/scene/SceneContext.h"

void SDKInit::awake() {
    engine::SocialSdk& sdk = engine::services().social();
    if (sdk.isInitialized())
        sdk.activateApp();
    else
        sdk.initialize([](bool ok) { InitCallback(ok); }, [](bool shown) { OnHideGame(shown); });
    // The progression service of this build needs no set-up of its own.
}

void SDKInit::InitCallback(bool) {
    engine::SocialSdk& sdk = engine::services().social();
    if (sdk.isInitialized())
        sdk.activateApp();
    else
        engine::logInfo("Failed to Initialize the Lumora SDK");
}

void SDKInit::OnHideGame(bool isGameShown) {
    engine::time().timeScale = isGameShown ? 1.f : 0.f;
}
