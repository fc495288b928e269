#include "engine/platform/Services.h"

#include "engine/platform/Storage.h"

namespace engine {

void LocalAnalytics::report(const std::string&, const AnalyticsParams&) {}
void LocalAnalytics::flush() {}
void LocalAnalytics::progression(ProgressionStatus, const std::string&, int) {}
std::string LocalAnalytics::path() const { return Storage::join(storage_.directory(), "analytics.jsonl"); }
void LocalAnalytics::write(const std::string& line) { lines_.push_back(line); }

void LocalSocialSdk::initialize(std::function<void(bool)> onInit, std::function<void(bool)>) {
    initialized_ = true;
    if (onInit) onInit(true);
}

void RecordingHaptics::pulse(HapticPulse p) {
    if (enabled_) pulses_.push_back(p);
}

Services::Services(Storage& storage)
    : local_(std::make_unique<LocalAnalytics>(storage)),
      localSocial_(std::make_unique<LocalSocialSdk>()),
      recHaptics_(std::make_unique<RecordingHaptics>()),
      analytics_(local_.get()),
      progression_(local_.get()),
      social_(localSocial_.get()),
      haptics_(recHaptics_.get()) {}

}  // namespace engine
