#include "engine/platform/Services.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Storage.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

const char* statusName(ProgressionStatus s) {
    switch (s) {
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Complete:
            return "complete";
        case ProgressionStatus::Fail:
            return "fail";
    }
    return "start";
}

}  // namespace

void LocalAnalytics::report(const std::string& event, const AnalyticsParams& params) {
    Json values = Json::object();
    for (const auto& [key, value] : params)
        std::visit([&values, &key = key](const auto& v) { values[key] = v; }, value);
    Json line = Json::object();
    line["event"] = event;
    line["params"] = std::move(values);
    write(line.dump());
}

// Lines reach the file as they are reported; nothing is buffered.
void LocalAnalytics::flush() {}

void LocalAnalytics::progression(ProgressionStatus status, const std::string& level, int score) {
    Json line = Json::object();
    line["progression"] = statusName(status);
    line["level"] = level;
    line["score"] = score;
    write(line.dump());
}

std::string LocalAnalytics::path() const {
    return Storage::join(storage_.directory(), "analytics.jsonl");
}

void LocalAnalytics::write(const std::string& line) {
    lines_.push_back(line);
    // Analytics never stop the game, and never fill the disk the save file needs.
    std::string error;
    const bool ok = storage_.append(path(), line + "\n", kRotateAt, &error);
    if (!ok && !failing_) logWarning("ANALYTICS NOT WRITTEN: " + error);
    failing_ = !ok;
}

void LocalSocialSdk::initialize(std::function<void(bool)> onInit,
                                std::function<void(bool)> onHide) {
    onHide_ = std::move(onHide);
    const bool ok = !failNextInit;
    failNextInit = false;
    initialized_ = ok;
    if (onInit) onInit(ok);
}

void LocalSocialSdk::setGameShown(bool shown) {
    if (onHide_) onHide_(shown);
}

void RecordingHaptics::pulse(HapticPulse p) {
    if (!enabled_) return;
    pulses_.push_back(p);
    if (sink) sink(p);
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
