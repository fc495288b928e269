#include "engine/platform/Services.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/AnalyticsQueue.h"
#include "engine/platform/AnalyticsSender.h"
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
    // Reached only by a value outside the enum.
    return "start";
}

}  // namespace

void LocalAnalytics::report(const std::string& event, const AnalyticsParams& params) {
    Json values = Json::object();
    // visit stores each value as its own JSON type: number, true or false, or text. The ordered
    // JSON keeps the order of params; a repeated key keeps its first place and takes the last
    // value.
    for (const auto& [key, value] : params)
        std::visit([&values, &key = key](const auto& v) { values[key] = v; }, value);
    Json line = Json::object();
    line["event"] = event;
    line["params"] = std::move(values);
    write(line.dump());
}

// Lines reach the file as they are reported; a flush hurries the sending queue, if there is one.
void LocalAnalytics::flush() {
    if (onFlush) onFlush();
}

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
    // Comes before the file write, so a full disk does not keep a line from being queued.
    if (forward) forward(line);
    // Analytics never stop the game, and never fill the disk the save file needs.
    std::string error;
    // The newline goes in the same append as its line, so the file moves aside only between lines.
    // At 1,048,500 bytes, 100 more would pass kRotateAt (1,048,576), so they start a new file.
    const bool ok = storage_.append(path(), line + "\n", kRotateAt, &error);
    // For failed, failed, written, failed this warns twice, at the start of each run.
    if (!ok && !failing_) logWarning("ANALYTICS NOT WRITTEN: " + error);
    failing_ = !ok;
}

void LocalSocialSdk::initialize(std::function<void(bool)> onInit,
                                std::function<void(bool)> onHide) {
    onHide_ = std::move(onHide);
    const bool ok = !failNextInit;
    failNextInit = false;
    // Set before the callback, so that onInit already sees the right isInitialized().
    initialized_ = ok;
    if (onInit) onInit(ok);
}

void LocalSocialSdk::setGameShown(bool shown) {
    if (onHide_) onHide_(shown);
}

void RecordingHaptics::pulse(HapticPulse p) {
    if (!enabled_) return;
    // The 257th pulse has count_ at 256 and so overwrites slot 0. Pulses made while disabled are
    // neither kept nor counted.
    ring_[count_++ % kKept] = p;
    if (sink) sink(p);
}

std::vector<HapticPulse> RecordingHaptics::pulses() const {
    const std::size_t n = std::min(count_, kKept);
    std::vector<HapticPulse> out;
    out.reserve(n);
    // After 300 pulses n is 256 and i runs from 44 to 299: slots 44 to 255, then 0 to 43, which is
    // oldest first.
    for (std::size_t i = count_ - n; i < count_; ++i) out.push_back(ring_[i % kKept]);
    return out;
}

Services::Services(Storage& storage)
    : storage_(storage),
      local_(std::make_unique<LocalAnalytics>(storage)),
      localSocial_(std::make_unique<LocalSocialSdk>()),
      recHaptics_(std::make_unique<RecordingHaptics>()),
      analytics_(local_.get()),
      progression_(local_.get()),
      social_(localSocial_.get()),
      haptics_(recHaptics_.get()) {}

Services::~Services() {
    // Both callbacks reach into queue_ and sender_, so they are cleared before either goes.
    local_->forward = {};
    local_->onFlush = {};
    sender_.reset();  // its last try, before the queue goes
}

// Can be called again: it first stops the sending under way, without a last try. With sharing off,
// a good address is still kept and the result is true, so setSharing can start sending later.
bool Services::configureDelivery(const std::string& url, std::string* error) {
    stopSending();
    url_.clear();
    sharing_ = true;
    const std::string settings = Storage::join(storage_.directory(), kSharingFile);
    // One that is there and cannot be used is named, with the choice played with instead.
    std::string problem;
    if (!storage_.exists(settings)) {
        std::error_code ec;
        // symlink_status does not follow links, so a link to nowhere is reported too. A path with
        // nothing there is the normal first run and gives no warning.
        if (std::filesystem::exists(std::filesystem::symlink_status(settings, ec)))
            problem = "not a file";
    } else if (const auto text = storage_.read(settings, &problem)) {
        // With false, bad JSON gives a discarded value instead of an exception, and that ends up
        // as "not a JSON object". An object without "send" leaves sharing on and is no problem.
        const Json j = Json::parse(*text, nullptr, false);
        const auto it = j.is_object() ? j.find("send") : j.end();
        if (!j.is_object())
            problem = "not a JSON object";
        else if (it != j.end() && it->is_boolean())
            sharing_ = it->get<bool>();
        else if (it != j.end())
            problem = "\"send\" is not true or false";
    }
    if (!problem.empty())
        logWarning(fmt::format("ANALYTICS SETTINGS {} CANT BE USED ({}), STATS {}", settings,
                               problem, sharing_ ? "ON" : "OFF"));
    if (url.empty()) return true;
    std::string why;
    if (!AnalyticsSender::validUrl(url, &why)) {
        if (error) *error = "bad analytics address '" + url + "': " + why;
        return false;
    }
    url_ = url;
    return !sharing_ || startSending(error);
}

bool Services::startSending(std::string* error) {
    // The queue must be open before the sender exists, since a native sender's thread may peek at
    // once.
    queue_ = std::make_unique<AnalyticsQueue>();
    std::string why;
    if (!queue_->open(Storage::join(storage_.directory(), kQueueDir), &why)) {
        if (error) *error = "analytics queue: " + why;
        // setSharing starts sending only while queue_ is null, so a queue that failed to open must
        // not stay.
        queue_.reset();
        return false;
    }
#ifdef __EMSCRIPTEN__
    // The hook is looked up at each write, so one set on the storage later still gets called.
    queue_->afterWrite = [this] {
        if (storage_.afterWrite) storage_.afterWrite();
    };
#endif
    sender_ = std::make_unique<AnalyticsSender>(*queue_, url_);
    local_->forward = [this](const std::string& line) {
        if (queue_ && !queue_->push(line)) logWarning("ANALYTICS NOT QUEUED");
    };
    local_->onFlush = [this] {
        if (sender_) sender_->flush();
    };
    return true;
}

// The order matters: no new lines first, then cancel, so that the sender's destructor makes no
// last try, and the queue last because the sender refers to it.
void Services::stopSending() {
    local_->forward = {};
    local_->onFlush = {};
    if (sender_) sender_->cancel();
    sender_.reset();
    queue_.reset();
}

// The choice holds for this session even if saving it fails, which only logs a warning.
void Services::setSharing(bool on) {
    if (on == sharing_) return;
    sharing_ = on;
    std::string error;
    if (!storage_.replace(Storage::join(storage_.directory(), kSharingFile),
                          Json{{"send", on}}.dump(), &error))
        logWarning("ANALYTICS SETTINGS NOT SAVED " + error);
    if (!on) {
        // What waited was the player's to keep: it is dropped, not sent later, and the install's
        // id goes with it (turned on again, the game counts as a new install).
        stopSending();
        std::error_code ec;
        std::filesystem::remove_all(Storage::join(storage_.directory(), kQueueDir), ec);
        // remove_all goes around Storage, so its hook has to be called by hand.
        if (storage_.afterWrite) storage_.afterWrite();
    } else if (!url_.empty() && !queue_ && !startSending(&error)) {
        // sharing_ stays on here, and lines still reach the local file.
        logWarning("ANALYTICS NOT SENT: " + error);
    }
}

void Services::poll() {
    if (sender_) sender_->poll();
}

}  // namespace engine
