#pragma once
// How a host sizes the picture it draws, authored in content/data/display.json.
#include "engine/data/Reflect.h"

namespace engine {

struct DisplaySettings {
    ENGINE_RECORD(DisplaySettings)
    // The most drawn pixels per CSS pixel in the browser: a ratio-3 phone draws at 2, which looks
    // almost the same and fills less than half the pixels (weaker phones are bound by pixels).
    float maxPixelRatio = 2.f;

    template <class R>
    static void reflect(R& r) {
        r.field("maxPixelRatio", &DisplaySettings::maxPixelRatio);
    }
};

}  // namespace engine
