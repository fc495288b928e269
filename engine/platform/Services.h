#pragma once
// The four phone services the game calls, with local implementations: analytics lines go to
// analytics.jsonl in the data directory (whole lines; past 1 MiB it moves to analytics.jsonl.1,
// so the two stay under 2 MiB), haptics records its pulses, the social SDK starts at once.
// Given an endpoint, analytics lines also leave the device: queued in analytics-queue/ and sent
// in batches (AnalyticsQueue, AnalyticsSender), unless the player turned sending off.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class Storage;
class AnalyticsQueue;
class AnalyticsSender;

// Text values name things (a level, the object a player lost to).
using AnalyticsValue = std::variant<std::int32_t, bool, std::string>;
// Keys keep the order they were added in.
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

class EventAnalytics {
public:
    virtual ~EventAnalytics() = default;
    virtual void report(const std::string& event, const AnalyticsParams& params) = 0;
    virtual void flush() = 0;
};

enum class ProgressionStatus { Start = 1, Complete = 2, Fail = 3 };

class ProgressionAnalytics {
public:
    virtual ~ProgressionAnalytics() = default;
    virtual void progression(ProgressionStatus status, const std::string& level, int score) = 0;
};

class SocialSdk {
public:
    virtual ~SocialSdk() = default;
    // onInit(ok), onHideUnity(show: false hides the game, true shows it again)
    virtual void initialize(std::function<void(bool)> onInit,
                            std::function<void(bool)> onHideUnity) = 0;
    virtual bool isInitialized() const = 0;
    virtual void activateApp() = 0;
};

enum class HapticPulse { Light, Success, Failure, Heavy };

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void pulse(HapticPulse p) = 0;
    virtual void setEnabled(bool e) { enabled_ = e; }
    bool enabled() const { return enabled_; }

protected:
    bool enabled_ = true;
};

// Local implementations.
class LocalAnalytics : public EventAnalytics, public ProgressionAnalytics {
public:
    explicit LocalAnalytics(Storage& storage) : storage_(storage) {}
    void report(const std::string& event, const AnalyticsParams& params) override;
    void flush() override;
    void progression(ProgressionStatus status, const std::string& level, int score) override;
    std::string path() const;
    const std::vector<std::string>& lines() const { return lines_; }  // everything written
    static constexpr std::uintmax_t kRotateAt = 1u << 20;
    // Where each line also goes, and what a flush asks of it (the sending queue).
    std::function<void(const std::string& line)> forward;
    std::function<void()> onFlush;

private:
    void write(const std::string& line);
    Storage& storage_;
    std::vector<std::string> lines_;
    bool failing_ = false;  // one warning per run of failed writes, not one per line
};

class LocalSocialSdk : public SocialSdk {
public:
    void initialize(std::function<void(bool)> onInit, std::function<void(bool)> onHide) override;
    bool isInitialized() const override { return initialized_; }
    void activateApp() override { ++activations_; }
    bool failNextInit = false;  // tests: the next initialize reports failure
    int activations() const { return activations_; }
    // Stands in for the SDK's overlay: false hides the game, true shows it again.
    void setGameShown(bool shown);

private:
    std::function<void(bool)> onHide_;
    bool initialized_ = false;
    int activations_ = 0;
};

// Keeps the last pulses in a ring made with it, so a long session's pulses allocate nothing.
class RecordingHaptics : public Haptics {
public:
    static constexpr std::size_t kKept = 256;
    void pulse(HapticPulse p) override;
    // Every pulse since the start.
    std::size_t count() const { return count_; }
    // The last kKept of them, oldest first (tests and tools: the list is made on each call).
    std::vector<HapticPulse> pulses() const;
    std::function<void(HapticPulse)> sink;  // a platform vibrator, where there is one

private:
    std::array<HapticPulse, kKept> ring_{};
    std::size_t count_ = 0;
};

class Services {
public:
    static constexpr const char* kSharingFile = "analyticsSettings.json";
    static constexpr const char* kQueueDir = "analytics-queue";

    explicit Services(Storage& storage);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;
    // Where analytics go beyond the local file: an http(s) address, or empty for nowhere. Reads
    // the player's choice either way (on unless analyticsSettings.json says "send": false).
    // False, with the reason, for a bad address or a queue that cannot be kept.
    bool configureDelivery(const std::string& url, std::string* error = nullptr);
    // The player's switch: off, nothing is queued or sent, and what waited is dropped with the
    // install's id.
    bool sharing() const { return sharing_; }
    void setSharing(bool on);
    // Once a frame, on the game's thread.
    void poll();
    AnalyticsQueue* analyticsQueue() { return queue_.get(); }
    AnalyticsSender* analyticsSender() { return sender_.get(); }

    EventAnalytics& analytics() { return *analytics_; }
    ProgressionAnalytics& progression() { return *progression_; }
    SocialSdk& social() { return *social_; }
    Haptics& haptics() { return *haptics_; }
    LocalAnalytics& localAnalytics() { return *local_; }
    RecordingHaptics& recordingHaptics() { return *recHaptics_; }
    LocalSocialSdk& localSocial() { return *localSocial_; }

private:
    bool startSending(std::string* error);
    void stopSending();

    Storage& storage_;
    std::string url_;
    bool sharing_ = true;
    std::unique_ptr<AnalyticsQueue> queue_;
    std::unique_ptr<AnalyticsSender> sender_;  // after the queue it sends from
    std::unique_ptr<LocalAnalytics> local_;
    std::unique_ptr<LocalSocialSdk> localSocial_;
    std::unique_ptr<RecordingHaptics> recHaptics_;
    EventAnalytics* analytics_;
    ProgressionAnalytics* progression_;
    SocialSdk* social_;
    Haptics* haptics_;
};

}  // namespace engine
