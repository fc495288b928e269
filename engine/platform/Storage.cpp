#include "engine/platform/Storage.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/Paths.h"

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

}  // namespace

Storage::Storage() : dir_(defaultDirectory()) {}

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
    if (heldInMemory(path)) return true;
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::optional<std::string> Storage::read(const std::string& path, std::string* error) const {
    if (auto it = unwritten_.find(path); it != unwritten_.end()) return it->second;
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
    // Until the disk takes it, the text lives here (see the header).
    unwritten_[path] = text;
    if (!ensureParent(path, error)) return false;
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
    unwritten_.erase(path);
    if (afterWrite) afterWrite();
    return true;
}

bool Storage::remove(const std::string& path, std::string* error) {
    unwritten_.erase(path);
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
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) {
        if (error) *error = describe(fmt::format("cannot rename {} to", from), to, ec);
        return false;
    }
    if (afterWrite) afterWrite();
    return true;
}

bool Storage::append(const std::string& path, const std::string& text, std::uintmax_t rotateAt, std::string* error) {
    if (!ensureParent(path, error)) return false;
    if (rotateAt > 0) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && st.st_size > 0 &&
            static_cast<std::uintmax_t>(st.st_size) + text.size() > rotateAt) {
            std::error_code ec;
            fs::rename(path, path + ".1", ec);
            if (ec) {
                if (error) *error = describe("cannot rotate", path, ec);
                return false;
            }
        }
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = describeErrno("cannot append to", path);
        return false;
    }
    struct stat before {};
    const bool sized = ::fstat(fd, &before) == 0;
    if (!writeAll(fd, text)) {
        if (error) *error = describeErrno("cannot append to", path);
        // Cut the part that made it back off: the file keeps whole lines only.
        if (sized) static_cast<void>(::ftruncate(fd, before.st_size) == 0);
        ::close(fd);
        return false;
    }
    ::close(fd);
    if (afterWrite) afterWrite();
    return true;
}

}  // namespace engine
