/*
 * Keeps events on disk as numbered line files until a receiver confirms them, with one mutex
 * around the shared state. open() has to succeed first: it restores the install id, the confirmed
 * position and the next seq, and until then push(), peek() and confirm() do nothing. push() stamps
 * a line and appends it to the last segment, which may start a new segment and drop the oldest.
 * peek() reads from the confirmed position without moving it, and confirm() moves it past the
 * batch. The oldest segment kept is also the one being sent, so dropping it moves the sending
 * position too.
 */
#include "engine/platform/AnalyticsQueue.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Null means the file could not be opened; an empty string means there was nothing at or after
// `from`. A read error part way ends the loop and returns what was read so far.
std::optional<std::string> readWhole(const std::string& path, std::uint64_t from = 0) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buf[16384];
    auto at = static_cast<off_t>(from);
    for (;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        at += n;
    }
    ::close(fd);
    return text;
}

// write() may take only part of the text, so the loop goes on from `done`. A signal before
// anything was written is retried; on another error errno is left for the caller to report.
bool writeAllTo(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A small file replaced whole: a kill leaves the old text or the new one.
bool replaceSmall(const std::string& path, const std::string& text) {
    // The temporary file sits beside the target because rename() replaces a file in one step only
    // within a file system. If the write fails, the target is not touched.
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = writeAllTo(fd, text);
    ::close(fd);
    return ok && ::rename(tmp.c_str(), path.c_str()) == 0;
}

// Capital hex digits are refused too: newInstallId() writes small ones.
bool isInstallId(const std::string& s) {
    return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// 128 bits from the system's random source: nothing about the player or the device.
std::string newInstallId() {
    std::random_device rd;
    std::string id;
    // Four 32-bit draws of eight zero-padded digits give the 32 that isInstallId() asks for.
    for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", static_cast<std::uint32_t>(rd()));
    return id;
}

// The seq our own writing put at the end of a line: ...,"seq":N}
std::uint64_t seqOfLine(std::string_view line) {
    // Searched from the end, so a "seq" field inside the event itself is not taken for the queue's
    // own. 0 stands for none, as numbering starts at 1.
    const auto at = line.rfind("\"seq\":");
    if (at == std::string_view::npos) return 0;
    std::uint64_t v = 0;
    for (std::size_t i = at + 6; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        v = v * 10 + static_cast<std::uint64_t>(line[i] - '0');
    return v;
}

// The seq of the last whole line of a text.
std::uint64_t lastSeq(const std::string& text) {
    if (text.empty()) return 0;
    std::size_t end = text.size();
    // The final newline is stepped over so that the search finds the one before the last line. For
    // "a\nb\n", end becomes 3, the newline at 1 is found, and the line is the one character from
    // 2, "b".
    if (text[end - 1] == '\n') --end;
    const auto start = text.rfind('\n', end == 0 ? 0 : end - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    return seqOfLine(std::string_view(text).substr(from, end - from));
}

// Counts newlines, so an unfinished line at the end is not counted.
std::size_t countLines(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Accepts what segmentPath() makes: "0000000012.jsonl" gives 12. Zero is refused because segments
// are numbered from 1.
bool parseSegmentName(const std::string& name, std::uint64_t& n) {
    if (name.size() != 16 || name.compare(10, 6, ".jsonl") != 0) return false;
    n = 0;
    for (int i = 0; i < 10; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        n = n * 10 + static_cast<std::uint64_t>(name[i] - '0');
    }
    return n > 0;
}

}  // namespace

// Nothing needs flushing here: each line went to the file with write() when it was pushed.
AnalyticsQueue::~AnalyticsQueue() {
    closeSegment();
}

std::string AnalyticsQueue::segmentPath(std::uint64_t n) const {
    return fmt::format("{}/{:010}.jsonl", dir_, n);
}

bool AnalyticsQueue::open(const std::string& dir, std::string* error, std::size_t maxSegments) {
    std::lock_guard lock(mutex_);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) {
        if (error) *error = "cannot make the folder " + dir;
        return false;
    }
    dir_ = dir;
    // With at least two segments, starting a new one still leaves the one just finished waiting to
    // be sent.
    maxSegments_ = std::max<std::size_t>(maxSegments, 2);

    const std::string installPath = dir_ + "/install";
    const std::optional<std::string> installText = readWhole(installPath);
    install_ = installText.value_or("");
    while (!install_.empty() && (install_.back() == '\n' || install_.back() == ' '))
        install_.pop_back();
    if (!isInstallId(install_)) {
        install_ = newInstallId();
        if (!replaceSmall(installPath, install_ + "\n")) {
            if (error)
                *error = std::string("cannot write ") + installPath + ": " + std::strerror(errno);
            // An empty dir_ is what marks the queue as closed to the other methods.
            dir_.clear();
            return false;
        }
        if (installText)
            logWarning(
                fmt::format("ANALYTICS INSTALL ID {} CANT BE USED (not 32 hex digits), "
                            "A NEW ONE IS MADE",
                            installPath));
    }

    // "segment offset seq": confirmed up to the offset in the segment, the last seq confirmed.
    unsigned long long seg = 0, off = 0, seq = 0;
    if (auto sent = readWhole(dir_ + "/sent"))
        if (std::sscanf(sent->c_str(), "%llu %llu %llu", &seg, &off, &seq) != 3) {
            seg = off = seq = 0;
            logWarning(
                fmt::format("ANALYTICS SENT MARK {}/sent CANT BE USED (not \"<segment> "
                            "<offset> <seq>\"), SENDING FROM THE OLDEST EVENT KEPT",
                            dir_));
        }
    // Without a usable mark all three numbers are 0, which becomes the start of segment 1.
    sentSegment_ = std::max<std::uint64_t>(seg, 1);
    sentOffset_ = seg == 0 ? 0 : off;
    confirmedSeq_ = seq;

    std::vector<std::uint64_t> segments;
    for (const auto& entry : fs::directory_iterator(dir_, ec)) {
        std::uint64_t n = 0;
        if (entry.is_regular_file(ec) && parseSegmentName(entry.path().filename().string(), n))
            segments.push_back(n);
    }
    std::sort(segments.begin(), segments.end());
    // Segments wholly confirmed before a kill are deleted now.
    while (!segments.empty() && segments.front() < sentSegment_) {
        ::unlink(segmentPath(segments.front()).c_str());
        segments.erase(segments.begin());
    }
    if (segments.empty()) {
        // With no files left, a mark of "3 500 42" means segment 3 was used, so writing starts at
        // 4. A mark of "4 0 42" had nothing confirmed in 4, so 4 itself is taken.
        first_ = last_ = sentSegment_ + (sentOffset_ > 0 ? 1 : 0);
        sentSegment_ = first_;
        sentOffset_ = 0;
        lastBytes_ = 0;
    } else {
        first_ = segments.front();
        last_ = segments.back();
        if (first_ > sentSegment_) {  // the confirmed segment is gone: start at the oldest
            sentSegment_ = first_;
            sentOffset_ = 0;
        }
        // A line cut short by a power cut is cut off: the last segment ends in a whole line.
        std::string text = readWhole(segmentPath(last_)).value_or("");
        const auto end = text.rfind('\n');
        const std::size_t whole = end == std::string::npos ? 0 : end + 1;
        if (whole < text.size()) {
            static_cast<void>(::truncate(segmentPath(last_).c_str(), static_cast<off_t>(whole)));
            text.resize(whole);
        }
        lastBytes_ = text.size();
    }
    // The next number follows the highest ever written, even once all was confirmed.
    std::uint64_t highest = confirmedSeq_;
    waiting_ = 0;
    for (std::uint64_t n : segments) {
        const std::string text = readWhole(segmentPath(n)).value_or("");
        highest = std::max(highest, lastSeq(text));
        // A mark past the end of its segment (the file shrank behind our back) is pulled back,
        // so that lines appended from here on are not taken as sent.
        if (n == sentSegment_) sentOffset_ = std::min<std::uint64_t>(sentOffset_, text.size());
        // Only the segment being sent has a confirmed part to skip; later ones count whole.
        const auto from = static_cast<std::size_t>(n == sentSegment_ ? sentOffset_ : 0);
        waiting_ += countLines(std::string_view(text).substr(from));
    }
    nextSeq_ = highest + 1;
    dropped_ = 0;
    return true;
}

bool AnalyticsQueue::push(const std::string& jsonObject) {
    // Only the outer braces are checked; the text between them is not parsed.
    if (jsonObject.size() < 2 || jsonObject.front() != '{' || jsonObject.back() != '}')
        return false;
    std::lock_guard lock(mutex_);
    if (dir_.empty()) return false;
    std::string line = jsonObject.substr(0, jsonObject.size() - 1);
    // {"a":1} becomes {"a":1,"install":"...","seq":7}, while {} has no field before the new ones
    // and so takes no comma.
    if (jsonObject.size() > 2) line += ',';
    line += fmt::format("\"install\":\"{}\",\"seq\":{}}}\n", install_, nextSeq_);
    if (!appendLine(line, nullptr)) return false;
    // The number moves on after the append, so a refused write does not use one up.
    ++nextSeq_;
    ++waiting_;
    // Read after the append, so it includes what that append itself dropped. If the counter line
    // cannot be written, the count stays for the next push.
    if (const std::uint64_t lost = unreported_; lost > 0) {
        // Where the dropped ones were, a count of them.
        const std::string counter = fmt::format(
            "{{\"event\":\"{}\",\"params\":{{\"count\":{}}},\"install\":\"{}\",\"seq\":{}}}\n",
            kDroppedEvent, lost, install_, nextSeq_);
        if (appendLine(counter, nullptr)) {
            ++nextSeq_;
            ++waiting_;
            unreported_ -= lost;  // a drop the counter's own line made is told next time
        }
    }
    // Runs with mutex_ held, here and in writeSent(), so the callback must not call the queue's
    // locking methods: the mutex is not recursive.
    if (afterWrite) afterWrite();
    return true;
}

// The caller holds mutex_ and passes a whole line with its newline.
bool AnalyticsQueue::appendLine(const std::string& line, std::string* error) {
    // With 61400 bytes written, a line of 100 would pass the 61440 limit and starts a new segment.
    // A line longer than the limit still goes into an empty segment, since lines are not split.
    if (lastBytes_ > 0 && lastBytes_ + line.size() > kSegmentBytes) {
        closeSegment();
        ++last_;
        lastBytes_ = 0;
        while (last_ - first_ + 1 > maxSegments_) dropOldest();
    }
    if (fd_ < 0) {
        fd_ = ::open(segmentPath(last_).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            if (error) *error = std::strerror(errno);
            return false;
        }
    }
    if (!writeAllTo(fd_, line)) {
        // errno is read before the calls below can change it.
        if (error) *error = std::strerror(errno);
        // A torn line is cut back off, so the segment keeps whole lines only.
        static_cast<void>(::ftruncate(fd_, static_cast<off_t>(lastBytes_)));
        closeSegment();
        return false;
    }
    // Must match the file's size: a failed write is cut back to this length.
    lastBytes_ += line.size();
    return true;
}

// Called with mutex_ held. Lines already confirmed are not counted as lost.
void AnalyticsQueue::dropOldest() {
    const std::string path = segmentPath(first_);
    const std::string text = readWhole(path).value_or("");
    const std::size_t from =
        first_ == sentSegment_ ? std::min<std::size_t>(sentOffset_, text.size()) : 0;
    const std::string_view rest = std::string_view(text).substr(from);
    const std::size_t lines = countLines(rest);
    // A count of earlier drops that goes too is carried into the next one: the counts that
    // arrive always add up to every event lost.
    const std::string counter =
        fmt::format("{{\"event\":\"{}\",\"params\":{{\"count\":", kDroppedEvent);
    for (std::size_t at = 0; at < rest.size();) {
        auto end = rest.find('\n', at);
        if (end == std::string_view::npos) end = rest.size();
        const std::string_view line = rest.substr(at, end - at);
        // This prefix has to stay the same as the start of the counter line in push(). Dropping
        // three events and a counter of 5 adds 8 to unreported_ but 3 to dropped_, since those 5
        // were counted when they were lost.
        if (line.substr(0, counter.size()) == counter) {
            std::uint64_t n = 0;
            for (std::size_t i = counter.size();
                 i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
                n = n * 10 + static_cast<std::uint64_t>(line[i] - '0');
            unreported_ += n;
        } else {
            ++unreported_;
            ++dropped_;
        }
        at = end + 1;
    }
    waiting_ -= std::min(waiting_, lines);
    // Dropped numbers count as used, so a restart does not give them out again once their file is
    // gone.
    confirmedSeq_ = std::max(confirmedSeq_, lastSeq(text));
    ::unlink(path.c_str());
    ++first_;
    sentSegment_ = std::max(sentSegment_, first_);
    if (sentSegment_ == first_) sentOffset_ = 0;
    // Written after the file is deleted: a kill in between leaves a mark for a missing segment,
    // and open() then starts at the oldest one left.
    writeSent();
}

void AnalyticsQueue::closeSegment() {
    if (fd_ >= 0) ::close(fd_);
    // -1 makes appendLine() open the segment named by last_ on its next call.
    fd_ = -1;
}

// Until a batch is confirmed, calling again returns the same lines, with any appended to that
// segment since.
std::optional<AnalyticsQueue::Batch> AnalyticsQueue::peek() {
    std::lock_guard lock(mutex_);
    if (dir_.empty()) return std::nullopt;
    while (sentSegment_ <= last_) {
        const std::string text = readWhole(segmentPath(sentSegment_), sentOffset_).value_or("");
        const auto end = text.rfind('\n');
        if (end != std::string::npos) {
            Batch b;
            b.segment = sentSegment_;
            b.from = sentOffset_;
            b.body = text.substr(0, end + 1);
            b.to = sentOffset_ + b.body.size();
            b.lines = countLines(b.body);
            return b;
        }
        // The last segment stays even when all of it is confirmed, as more lines will be appended
        // to it.
        if (sentSegment_ == last_) return std::nullopt;
        // A finished segment with nothing left to send.
        ::unlink(segmentPath(sentSegment_).c_str());
        first_ = ++sentSegment_;
        sentOffset_ = 0;
        writeSent();
    }
    return std::nullopt;
}

void AnalyticsQueue::confirm(const Batch& b) {
    std::lock_guard lock(mutex_);
    // The batch must start exactly at the confirmed position. After a batch from 0 to 300 is
    // confirmed the offset is 300, so confirming it twice changes nothing.
    if (dir_.empty() || b.segment != sentSegment_ || b.from != sentOffset_) return;
    sentOffset_ = b.to;
    waiting_ -= std::min(waiting_, b.lines);
    confirmedSeq_ = std::max(confirmedSeq_, lastSeq(b.body));
    if (sentSegment_ < last_) {
        struct stat st {};
        // A finished segment that is missing or confirmed to its end is left behind, and sending
        // moves to the start of the next.
        if (::stat(segmentPath(sentSegment_).c_str(), &st) != 0 ||
            static_cast<std::uint64_t>(st.st_size) <= sentOffset_) {
            ::unlink(segmentPath(sentSegment_).c_str());
            first_ = ++sentSegment_;
            sentOffset_ = 0;
        }
    }
    writeSent();
}

// A failed write is not reported: the older mark stays on disk, and after a restart lines may be
// sent again.
void AnalyticsQueue::writeSent() {
    replaceSmall(dir_ + "/sent",
                 fmt::format("{} {} {}\n", sentSegment_, sentOffset_, confirmedSeq_));
    if (afterWrite) afterWrite();
}

// Counter lines are included, as they wait to be sent like events.
std::size_t AnalyticsQueue::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

// Counts lost events only, not the counter lines dropped with them.
std::uint64_t AnalyticsQueue::dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

std::uint64_t AnalyticsQueue::nextSeq() const {
    std::lock_guard lock(mutex_);
    return nextSeq_;
}

}  // namespace engine
