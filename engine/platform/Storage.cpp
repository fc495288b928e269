#include "engine/platform/Storage.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

// Browser builds without threads write their saves at once (to the browser's file system, fast).
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define STACKRUN_SAVE_THREAD 1
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#endif

namespace engine {
namespace fs = std::filesystem;

namespace {

std::string describe(const std::string& what, const std::string& path, const std::error_code& ec) {
    return fmt::format("{} {}: {}", what, path, ec.message());
}

std::string describeErrno(const std::string& what, const std::string& path) {
    return fmt::format("{} {}: {}", what, path, std::strerror(errno));
}

// The data directory may not exist yet on a first run; writes make it.
bool ensureParent(const std::string& path, std::string* error) {
    const fs::path parent = fs::path(path).parent_path();
    if (parent.empty()) return true;
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) {
        if (error) *error = describe("cannot create directory", parent.string(), ec);
        return false;
    }
    return true;
}

// Writes all of `text`; false (errno set) on the first failed write.
bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// The rename itself lives in the directory: without this a power cut may forget it. File
// systems that cannot flush a directory say so with EINVAL; there is nothing more to do there.
void syncDirectoryOf(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    if (parent.empty()) parent = ".";
    const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The durable replace itself: temporary, flush, rename, directory flush. Touches nothing but the
// disk, so the save thread runs it too.
bool replaceOnDisk(const std::string& path, const std::string& text, std::string* error) {
    if (!ensureParent(path, error)) return false;
    // A temporary of this process's own: two processes saving at once (a game and a tool, or a
    // second game refused a moment too late) never write or rename each other's half-written file.
    static std::atomic<unsigned> counter{0};
    const std::string tmp = fmt::format("{}.tmp.{}.{}", path, ::getpid(), ++counter);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = describeErrno("cannot write", tmp);
        return false;
    }
    // The data must be on the disk before the rename makes it the file, or a power cut could
    // leave the new name pointing at nothing.
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    if (!written && error) *error = describeErrno("cannot write", tmp);
    if (::close(fd) != 0 && written) {
        if (error) *error = describeErrno("cannot write", tmp);
        ::unlink(tmp.c_str());
        return false;
    }
    if (!written) {
        ::unlink(tmp.c_str());
        return false;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);  // atomic: readers see the old file or the new one, never half
    if (ec) {
        if (error) *error = describe("cannot replace", path, ec);
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return false;
    }
    syncDirectoryOf(path);
    return true;
}

}  // namespace

#ifdef STACKRUN_SAVE_THREAD
// One thread that writes the saves in the order they were asked for, and hands back what came
// of each. It sleeps while there is nothing to write.
class Storage::Writer {
public:
    Writer() : thread_([this] { run(); }) {}
    ~Writer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();  // after the last save: none is dropped at exit
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void push(Outcome job, std::string text) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back({std::move(job), std::move(text)});
            ++busy_;
        }
        wake_.notify_all();
    }
    std::vector<Outcome> takeDone() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Outcome> out = std::move(done_);
        done_.clear();
        return out;
    }
    void waitIdle() {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return busy_ == 0; });
    }

private:
    struct Job {
        Outcome outcome;
        std::string text;
    };

    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and everything is written
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            std::string error;
            if (!replaceOnDisk(job.outcome.path, job.text, &error))
                job.outcome.error = error.empty() ? "cannot write" : error;
            lock.lock();
            done_.push_back(std::move(job.outcome));
            --busy_;
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::vector<Outcome> done_;
    std::size_t busy_ = 0;  // pushed and not yet written
    bool stopping_ = false;
    std::thread thread_;  // last: starts once the rest is ready
};
#else
class Storage::Writer {};
#endif

Storage::Storage() : dir_(defaultDirectory()) {}

Storage::~Storage() {
    flush();
    for (const auto& [path, fd] : appends_) ::close(fd);
    if (lock_ >= 0) ::close(lock_);
}

bool Storage::lockDirectory(std::string* error) {
#ifdef __EMSCRIPTEN__
    // The browser build is one page with one storage of its own.
    (void)error;
    return true;
#else
    if (lock_ >= 0) return true;
    std::error_code ec;
    fs::create_directories(dir_, ec);
    const std::string path = join(dir_, kLockFile);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A directory the game cannot write to saves nothing anyway: it plays on, and each save
    // says that it failed. Something else in the lock's place leaves the directory unguarded.
    if (fd < 0) {
        logWarning(fmt::format("LOCK FILE {} CANT BE USED ({}), PLAYING WITHOUT THE LOCK", path,
                               std::strerror(errno)));
        return true;
    }
    // Held until the process ends: the kernel lets it go however the game stops.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool taken = errno == EWOULDBLOCK;
        if (taken && error)
            *error = fmt::format("another game is running on the data directory {}", dir_);
        ::close(fd);
        return !taken;
    }
    lock_ = fd;
    return true;
#endif
}

std::string Storage::defaultDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return join(xdg, "stackrun");
    const char* home = std::getenv("HOME");
    return join(join(home && *home ? home : ".", ".local/share"), "stackrun");
}

void Storage::setDirectory(std::string dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);  // a failure shows on the first write
    dir_ = std::move(dir);
}

std::string Storage::join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    std::size_t end = dir.size();
    while (end > 1 && dir[end - 1] == '/') --end;
    std::size_t start = 0;
    while (start < name.size() && name[start] == '/') ++start;
    std::string out = dir.substr(0, end);
    if (out != "/") out += '/';
    out.append(name, start, std::string::npos);
    return out;
}

std::optional<std::string> Storage::pathOf(const std::string& name, std::string* error) const {
    const std::string why = unsafePathReason(name);
    if (!why.empty()) {
        if (error) *error = fmt::format("file name \"{}\" {}", name, why);
        return std::nullopt;
    }
    return join(dir_, name);
}

bool Storage::exists(const std::string& path) const {
    if (held_.count(path) != 0) return true;
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::optional<std::string> Storage::read(const std::string& path, std::string* error) const {
    if (auto it = held_.find(path); it != held_.end()) return it->second.text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = describeErrno("cannot read", path);
        return std::nullopt;
    }
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error) *error = describeErrno("cannot read", path);
            ::close(fd);
            return std::nullopt;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

bool Storage::replace(const std::string& path, const std::string& text, std::string* error) {
    waitForSaves();  // a save still on its way must not land over this one
    closeAppend(path);
    // Until the disk takes it, the text lives here (see the header).
    Held& h = held_[path];
    h.text = text;
    h.seq = ++seq_;
    if (!replaceOnDisk(path, text, error)) {
        h.failed = true;
        return false;
    }
    held_.erase(path);
    if (afterWrite) afterWrite();
    return true;
}

void Storage::replaceLater(const std::string& path, std::string text, SaveFailure onFailure) {
    closeAppend(path);
    Held& h = held_[path];
    h.text = text;
    h.seq = ++seq_;
    Outcome job{h.seq, path, {}, std::move(onFailure)};
#ifdef STACKRUN_SAVE_THREAD
    if (!writeAtOnce) {
        if (!writer_) writer_ = std::make_unique<Writer>();
        ++onItsWay_;
        writer_->push(std::move(job), std::move(text));
        return;
    }
#endif
    std::string error;
    if (!replaceOnDisk(path, text, &error)) job.error = error.empty() ? "cannot write" : error;
    ready_.push_back(std::move(job));
}

void Storage::poll() {
    if (!ready_.empty()) {
        // Moved out first: a failure report may save again.
        std::vector<Outcome> done = std::move(ready_);
        ready_.clear();
        for (Outcome& o : done) deliver(o);
    }
#ifdef STACKRUN_SAVE_THREAD
    if (writer_ && onItsWay_ > 0) {
        std::vector<Outcome> done = writer_->takeDone();
        onItsWay_ -= done.size();
        for (Outcome& o : done) deliver(o);
    }
#endif
}

void Storage::flush() {
#ifdef STACKRUN_SAVE_THREAD
    if (writer_) writer_->waitIdle();
#endif
    poll();
}

void Storage::waitForSaves() {
    if (onItsWay_ > 0 || !ready_.empty()) flush();
}

// Only the latest save of a path decides what stays in memory: an older one that lands after a
// newer was asked for changes nothing there.
void Storage::deliver(Outcome& o) {
    auto it = held_.find(o.path);
    const bool latest = it != held_.end() && it->second.seq == o.seq;
    if (o.error.empty()) {
        if (latest) held_.erase(it);
        if (afterWrite) afterWrite();
        return;
    }
    if (latest) it->second.failed = true;
    if (o.onFailure) o.onFailure(o.error);
}

bool Storage::remove(const std::string& path, std::string* error) {
    waitForSaves();
    closeAppend(path);
    held_.erase(path);
    std::error_code ec;
    fs::remove(path, ec);  // false without error when there was nothing to remove
    if (ec) {
        if (error) *error = describe("cannot remove", path, ec);
        return false;
    }
    if (afterWrite) afterWrite();
    return true;
}

bool Storage::rename(const std::string& from, const std::string& to, std::string* error) {
    waitForSaves();
    closeAppend(from);
    closeAppend(to);
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) {
        if (error) *error = describe(fmt::format("cannot rename {} to", from), to, ec);
        return false;
    }
    if (afterWrite) afterWrite();
    return true;
}

bool Storage::append(const std::string& path, const std::string& text, std::uintmax_t rotateAt,
                     std::string* error) {
    int fd = openForAppend(path, error);
    if (fd < 0) return false;
    struct stat before {};
    bool sized = ::fstat(fd, &before) == 0;
    if (sized && before.st_nlink == 0) {  // deleted under us: start a new file
        closeAppend(path);
        if ((fd = openForAppend(path, error)) < 0) return false;
        sized = ::fstat(fd, &before) == 0;
    }
    if (rotateAt > 0 && sized && before.st_size > 0 &&
        static_cast<std::uintmax_t>(before.st_size) + text.size() > rotateAt) {
        closeAppend(path);
        std::error_code ec;
        fs::rename(path, path + ".1", ec);
        if (ec) {
            if (error) *error = describe("cannot rotate", path, ec);
            return false;
        }
        if ((fd = openForAppend(path, error)) < 0) return false;
        before.st_size = 0;
    }
    if (!writeAll(fd, text)) {
        if (error) *error = describeErrno("cannot append to", path);
        // Cut the part that made it back off: the file keeps whole lines only.
        if (sized) static_cast<void>(::ftruncate(fd, before.st_size) == 0);
        closeAppend(path);  // the next append opens it again
        return false;
    }
    if (afterWrite) afterWrite();
    return true;
}

int Storage::openForAppend(const std::string& path, std::string* error) {
    if (auto it = appends_.find(path); it != appends_.end()) return it->second;
    if (!ensureParent(path, error)) return -1;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = describeErrno("cannot append to", path);
        return -1;
    }
    appends_.emplace(path, fd);
    return fd;
}

void Storage::closeAppend(const std::string& path) {
    if (auto it = appends_.find(path); it != appends_.end()) {
        ::close(it->second);
        appends_.erase(it);
    }
}

}  // namespace engine
