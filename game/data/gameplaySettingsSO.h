#pragma once
// The global gameplay settings: templates every level spawns from, run speed and steering,
// camera framings, the banknote stack's scatter and the storage thresholds.
#include <glm/glm.hpp>

#include "engine/data/Reflect.h"

struct gameplaySettingsSO {
    ENGINE_RECORD(gameplaySettingsSO)
    enum class MoneyType { dollar = 0, euro = 1, pound = 2, ruble = 3, yuan = 4 };

    engine::Prefab banknotPrefab;
    float banknotHeight = 0.f;
    engine::Prefab buffEffectPrefab;
    engine::Prefab buff2EffectPrefab;
    engine::Prefab numbEffPrefab;
    glm::vec3 finishCamPosIn{0.f};
    glm::vec3 finishCamEulIn{0.f};
    glm::vec3 finishCamPosOut{0.f};
    glm::vec3 finishCamEulOut{0.f};
    float stackCountFinishZoomOut = 0.f;
    glm::vec3 zoomCameraInPos{0.f};
    glm::vec3 zoomCameraInEul{0.f};
    glm::vec3 zoomCameraOutPos{0.f};
    glm::vec3 zoomCameraOutEul{0.f};
    float stackCountZoomOut = 0.f;
    glm::vec3 chooseFinCamPos{0.f};
    glm::vec3 chooseFinCamEul{0.f};
    glm::vec3 ladderCamPos{0.f};
    glm::vec3 ladderCamEul{0.f};
    float positionZOffset = 0.f;
    float followSpeed = 0.f;
    float widthScreenDivider = 0.f;
    float positionXOffset = 0.f;
    float xMoveLimit = 0.f;
    float bendStackCoef = 0.f;
    float banknotRandomXPosGroup = 0.f;
    float banknotRandomZPosGroup = 0.f;
    float banknotRandomYEulGroup = 0.f;
    int groupCount = 0;
    float banknotRandomXPosSingle = 0.f;
    float banknotRandomZPosSingle = 0.f;
    float banknotRandomYEulSingle = 0.f;
    int minSingleRandom = 0;
    int maxSingleRandom = 0;
    int maxThreshold = 0;
    int stayTreshold = 0;
    int minTreshold = 0;

    template <class R>
    static void reflect(R& r) {
        using S = gameplaySettingsSO;
        r.field("banknotPrefab", &S::banknotPrefab)
            .field("banknotHeight", &S::banknotHeight)
            .positive(&S::banknotHeight)
            .field("buffEffectPrefab", &S::buffEffectPrefab)
            .field("buff2EffectPrefab", &S::buff2EffectPrefab)
            .field("numbEffPrefab", &S::numbEffPrefab)
            .field("finishCamPosIn", &S::finishCamPosIn)
            .field("finishCamEulIn", &S::finishCamEulIn)
            .field("finishCamPosOut", &S::finishCamPosOut)
            .field("finishCamEulOut", &S::finishCamEulOut)
            .field("stackCountFinishZoomOut", &S::stackCountFinishZoomOut)
            .field("zoomCameraInPos", &S::zoomCameraInPos)
            .field("zoomCameraInEul", &S::zoomCameraInEul)
            .field("zoomCameraOutPos", &S::zoomCameraOutPos)
            .field("zoomCameraOutEul", &S::zoomCameraOutEul)
            .field("stackCountZoomOut", &S::stackCountZoomOut)
            .field("chooseFinCamPos", &S::chooseFinCamPos)
            .field("chooseFinCamEul", &S::chooseFinCamEul)
            .field("ladderCamPos", &S::ladderCamPos)
            .field("ladderCamEul", &S::ladderCamEul)
            .field("positionZOffset", &S::positionZOffset)
            .field("followSpeed", &S::followSpeed)
            .field("widthScreenDivider", &S::widthScreenDivider)
            .positive(&S::widthScreenDivider)
            .field("positionXOffset", &S::positionXOffset)
            .field("xMoveLimit", &S::xMoveLimit)
            .field("bendStackCoef", &S::bendStackCoef)
            .field("banknotRandomXPosGroup", &S::banknotRandomXPosGroup)
            .field("banknotRandomZPosGroup", &S::banknotRandomZPosGroup)
            .field("banknotRandomYEulGroup", &S::banknotRandomYEulGroup)
            .field("groupCount", &S::groupCount)
            .field("banknotRandomXPosSingle", &S::banknotRandomXPosSingle)
            .field("banknotRandomZPosSingle", &S::banknotRandomZPosSingle)
            .field("banknotRandomYEulSingle", &S::banknotRandomYEulSingle)
            .field("minSingleRandom", &S::minSingleRandom)
            .field("maxSingleRandom", &S::maxSingleRandom)
            .field("maxThreshold", &S::maxThreshold)
            .field("stayTreshold", &S::stayTreshold)
            .field("minTreshold", &S::minTreshold);
    }
};
ENGINE_ENUM_NAMES(gameplaySettingsSO::MoneyType, "dollar", "euro", "pound", "ruble", "yuan")
