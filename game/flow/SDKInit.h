#pragma once
// Starts the social SDK and the progression analytics at every scene load, and freezes game
// time while the SDK's overlay hides the game.
#include "engine/data/Reflect.h"

class SDKInit : public engine::Component {
    ENGINE_COMPONENT(SDKInit)
public:
    void awake() override;

private:
    static void InitCallback(bool ok);
    static void OnHideGame(bool isGameShown);
};
