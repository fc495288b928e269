#include "engine/platform/Storage.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace engine {
namespace fs = std::filesystem;

namespace {

std::string describe(const std::string& what, const std::string& path, const std::error_code& ec) {
    return fmt::format("{} {}: {}", what, path, ec.message());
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

bool Storage::exists(const std::string& path) const {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::optional<std::string> Storage::read(const std::string& path, std::string* error) const {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error) *error = fmt::format("cannot read {}: {}", path, std::strerror(errno));
        return std::nullopt;
    }
    std::ostringstream text;
    text << f.rdbuf();
    if (f.bad()) {
        if (error) *error = fmt::format("cannot read {}", path);
        return std::nullopt;
    }
    return text.str();
}

bool Storage::replace(const std::string& path, const std::string& text, std::string* error) {
    if (!ensureParent(path, error)) return false;
    const std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) {
            if (error) *error = fmt::format("cannot write {}: {}", tmp, std::strerror(errno));
            return false;
        }
        f << text;
        f.flush();
        if (!f) {
            if (error) *error = fmt::format("cannot write {}", tmp);
            f.close();
            std::error_code ignored;
            fs::remove(tmp, ignored);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);  // atomic: readers see the old file or the new one, never half
    if (ec) {
        if (error) *error = describe("cannot replace", path, ec);
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return false;
    }
    if (afterWrite) afterWrite();
    return true;
}

bool Storage::remove(const std::string& path, std::string* error) {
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

bool Storage::append(const std::string& path, const std::string& text) {
    if (!ensureParent(path, nullptr)) return false;
    std::ofstream f(path, std::ios::binary | std::ios::app);
    if (!f) return false;
    f << text;
    f.flush();
    if (!f) return false;
    f.close();
    if (afterWrite) afterWrite();
    return true;
}

}  // namespace engine
