#pragma once
// The events waiting to leave the device, kept in a folder of the data directory so that none is
// lost to a kill, a crash, an offline week or an endpoint that is down.
//
// Each event is one JSON line with two fields added: "install", the random id of this install,
// and "seq", a number that grows by one with each event of the install and never repeats. A
// receiver that keeps one line per (install, seq) counts each event once however often it is
// sent, so the queue resends rather than risk a loss.
//
// The lines are appended, one write each, to segment files of about kSegmentBytes; the oldest
// segment is sent first, and a small "sent" file says how far the receiver has confirmed. A
// segment wholly confirmed is deleted. When more than maxSegments are waiting, the oldest goes
// unsent and an "analytics_dropped" event with its count takes a place at the end.
//
// push() is called by the game's thread, peek() and confirm() by the sending thread; a mutex
// keeps them apart, held for one small read or write at a time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace engine {

class AnalyticsQueue {
public:
    static constexpr std::size_t kSegmentBytes = 60 * 1024;  // a batch fits a keepalive request
    static constexpr std::size_t kMaxSegments = 16;          // about 1 MiB, some 8000 events
    static constexpr const char* kDroppedEvent = "analytics_dropped";

    // Opens (and creates) the folder: reads the install id (a new random one the first time),
    // the confirmed position and the last number used. False, with the reason, when it cannot.
    AnalyticsQueue() = default;
    ~AnalyticsQueue();
    AnalyticsQueue(const AnalyticsQueue&) = delete;
    AnalyticsQueue& operator=(const AnalyticsQueue&) = delete;

    bool open(const std::string& dir, std::string* error = nullptr,
              std::size_t maxSegments = kMaxSegments);
    bool isOpen() const { return !dir_.empty(); }
    const std::string& install() const { return install_; }

    // Adds install and seq to a JSON object's text and appends it. False when the disk refused.
    bool push(const std::string& jsonObject);

    // The oldest lines not yet confirmed, whole, all from one segment.
    struct Batch {
        std::uint64_t segment = 0;
        std::uint64_t from = 0;  // byte offsets in the segment
        std::uint64_t to = 0;
        std::size_t lines = 0;
        std::string body;  // the lines, each ending in '\n'
    };
    std::optional<Batch> peek();
    // The receiver has the batch: its lines are not sent again. A batch overtaken by a drop is
    // ignored.
    void confirm(const Batch& b);

    // Lines waiting, and lines dropped unsent because the queue was full, since open().
    std::size_t waiting() const;
    std::uint64_t dropped() const;
    std::uint64_t nextSeq() const;

    // Called after each change on disk (the browser syncs its storage here).
    std::function<void()> afterWrite;

private:
    std::string segmentPath(std::uint64_t n) const;
    bool appendLine(const std::string& line, std::string* error);
    void dropOldest();
    void writeSent();
    void closeSegment();

    mutable std::mutex mutex_;
    std::string dir_;
    std::string install_;
    std::size_t maxSegments_ = kMaxSegments;
    std::uint64_t first_ = 1;  // oldest segment still on disk
    std::uint64_t last_ = 1;   // the segment appended to
    std::uint64_t lastBytes_ = 0;
    std::uint64_t sentSegment_ = 1;  // confirmed up to here
    std::uint64_t sentOffset_ = 0;
    std::uint64_t nextSeq_ = 1;
    std::uint64_t confirmedSeq_ = 0;  // the highest seq confirmed or dropped
    std::uint64_t dropped_ = 0;
    std::uint64_t unreported_ = 0;  // lost, and not yet in a counter line
    std::size_t waiting_ = 0;
    int fd_ = -1;  // the segment appended to, kept open
};

}  // namespace engine
