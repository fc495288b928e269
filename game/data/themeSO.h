#pragma once
// A level's look: the sky behind the track, the track's surface, its edges, the arches at the start
// and the finish and the props along both sides. Levels name one; without one they use the default.
// Its templates are parsed when a level first wears the theme; its music plays while the level
// runs.
#include <glm/glm.hpp>
#include <vector>

#include "engine/data/Color.h"
#include "engine/data/Material.h"
#include "engine/data/Reflect.h"
#include "game/data/musicSO.h"

struct themeSO {
    ENGINE_RECORD(themeSO)
    engine::Color skyColor{0.33f, 0.6f, 0.93f, 1.f};  // the camera's clear colour: the sky overhead
    // The light the camera gives the level (engine::Camera has what each means; alpha 0 colours
    // are worked out from the sky).
    engine::Color horizonColor{0.f, 0.f, 0.f, 0.f};
    engine::Color sunColor{0.5f, 0.5f, 0.5f, 1.f};
    glm::vec3 sunDirection{-0.35f, -1.f, 0.45f};
    engine::Color skyLight{0.f, 0.f, 0.f, 0.f};
    engine::Color groundLight{0.36f, 0.35f, 0.38f, 1.f};
    engine::Color fogColor{0.f, 0.f, 0.f, 0.f};
    float fogStart = 40.f;
    float fogDensity = 0.012f;
    engine::MaterialRef groundMaterial;  // replaces the level ground's material
    engine::DeferredPrefab edge;         // the track's right edge; turned half round for the left
    float edgeLength =
        0.f;  // 0: the edge is one unit long, stretched to the ground; else its length, repeated
    engine::DeferredPrefab startArch;
    engine::DeferredPrefab finishArch;
    std::vector<engine::DeferredPrefab> sideProps;  // picked in a fixed order, alternating sides
    float propSpacing = 8.f;                        // along the track, between props on one side
    float propOffset = 6.f;                         // from the ground's side edge outwards
    engine::Asset<musicSO> music;                   // none: the level plays no music

    template <class R>
    static void reflect(R& r) {
        r.field("skyColor", &themeSO::skyColor)
            .field("horizonColor", &themeSO::horizonColor)
            .field("sunColor", &themeSO::sunColor)
            .field("sunDirection", &themeSO::sunDirection)
            .field("skyLight", &themeSO::skyLight)
            .field("groundLight", &themeSO::groundLight)
            .field("fogColor", &themeSO::fogColor)
            .field("fogStart", &themeSO::fogStart)
            .field("fogDensity", &themeSO::fogDensity)
            .field("groundMaterial", &themeSO::groundMaterial)
            .field("edge", &themeSO::edge)
            .field("edgeLength", &themeSO::edgeLength)
            .field("startArch", &themeSO::startArch)
            .field("finishArch", &themeSO::finishArch)
            .field("sideProps", &themeSO::sideProps)
            .field("propSpacing", &themeSO::propSpacing)
            .field("propOffset", &themeSO::propOffset)
            .field("music", &themeSO::music);
    }
};
