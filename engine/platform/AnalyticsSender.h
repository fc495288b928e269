#pragma once
// Sends the queue's lines to an analytics endpoint: HTTP POST of gzip-compressed JSON lines,
// one segment's worth at a time, the oldest first. A batch goes once the receiver answers 2xx;
// anything else (no network, a timeout, a 5xx, 408 or 429) tries again later, waiting twice as
// long each time up to kMaxBackoff. A batch refused for itself (any other 4xx) is given up, so
// that one bad batch cannot hold up the rest; the game's log says so.
//
// Nothing here waits in a frame. Natively a thread of its own sends (libcurl); at exit it
// makes one last try of at most kExitWait. The browser sends with fetch (keepalive) from the
// frame loop, and with sendBeacon when the page is hidden.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/platform/AnalyticsQueue.h"

namespace engine {

class AnalyticsSender {
public:
    static constexpr double kInterval = 5.0;     // seconds between sends unless flushed
    static constexpr double kMaxBackoff = 30.0;  // seconds
    static constexpr double kExitWait = 2.0;     // seconds

    // Only http:// and https:// addresses with a host.
    static bool validUrl(const std::string& url, std::string* why = nullptr);

    AnalyticsSender(AnalyticsQueue& queue, std::string url);
    ~AnalyticsSender();  // the last try, then the thread ends
    AnalyticsSender(const AnalyticsSender&) = delete;
    AnalyticsSender& operator=(const AnalyticsSender&) = delete;

    // Ends sending without the last try (sending was turned off).
    void cancel();
    // Sends what is waiting now instead of at the next interval.
    void flush();
    // On the game's thread once a frame: the browser sends from here; refusals reach the log.
    void poll();
    // The page is hidden: what is waiting goes by beacon (browser only).
    void pageHidden();

    std::uint64_t batchesSent() const { return batchesSent_; }
    std::uint64_t linesRefused() const { return linesRefused_; }
    const std::string& url() const { return url_; }

    // Called by the browser's fetch when it is answered (0: no answer).
    void answered(int status);

private:
    using Clock = std::chrono::steady_clock;
    enum class Outcome { Sent, Retry, Refused };
    static Outcome classify(long status);
    void settle(const AnalyticsQueue::Batch& b, Outcome o, Clock::time_point now);
    void logRefusals();
    void run();

    AnalyticsQueue& queue_;
    std::string url_;
    std::atomic<std::uint64_t> batchesSent_{0};
    std::atomic<std::uint64_t> linesRefused_{0};
    std::uint64_t refusedLogged_ = 0;
    double backoff_ = 0.0;
    Clock::time_point nextTry_ = Clock::now();
    bool flushAsked_ = true;  // the first batch goes at once

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
    struct Transport;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    bool lastTry_ = true;
    std::atomic<bool> abort_{false};
    std::atomic<Clock::rep> abortAt_{Clock::time_point::max().time_since_epoch().count()};
    std::unique_ptr<Transport> transport_;
    std::thread thread_;  // last: starts once the rest is ready
#else
    bool inFlight_ = false;
    AnalyticsQueue::Batch flying_;
#endif
};

}  // namespace engine
