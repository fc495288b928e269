#pragma once
// Where the game sends its analytics events, authored in content/data/analytics.json: an
// http:// or https:// address of the studio's collector, or empty to keep them on the device.
// --analytics-url overrides it.
#include <string>

#include "engine/data/Reflect.h"

namespace engine {

struct AnalyticsSettings {
    ENGINE_RECORD(AnalyticsSettings)
    std::string url;

    template <class R>
    static void reflect(R& r) {
        r.field("url", &AnalyticsSettings::url);
    }
};

}  // namespace engine
