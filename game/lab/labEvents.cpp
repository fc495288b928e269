/*
 * Turns a path into event streams, one per device, holding raw lines that are not parsed here. A
 * single file is told apart by its content, as a database or as plain lines; a directory is
 * searched recursively, and the parts of each log are joined oldest first. Streams are appended to
 * the caller's list, and a failure returns false with a reason.
 */
#include "game/lab/labEvents.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace game {
namespace {

namespace fs = std::filesystem;

// Compares the 16-byte header that opens an SQLite 3 file. The last byte is a NUL, hence the
// explicit lengths; a shorter file fails the count check.
bool isDatabase(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[16] = {};
    in.read(head, sizeof head);
    return in.gcount() == 16 && std::string(head, 16) == std::string("SQLite format 3\0", 16);
}

void appendLines(const fs::path& file, std::vector<std::string>& lines) {
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // The file is opened in binary mode, so the carriage return of a Windows line ending is
        // still there and must be cut.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
}

// Rows come sorted by install, so a change of id starts a new stream. If stepping fails midway,
// the streams read so far stay in out although the result is false.
bool readDatabase(const fs::path& file, std::vector<labStream>& out, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = file.string() + ": " + (db ? sqlite3_errmsg(db) : "cannot open");
        // SQLite usually gives a handle even when opening fails, and it has to be closed; closing
        // null does nothing.
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* q = nullptr;
    const char* sql = "SELECT install, line FROM events ORDER BY install, seq";
    if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) != SQLITE_OK) {
        error = file.string() + ": " + sqlite3_errmsg(db);
        sqlite3_close(db);
        return false;
    }
    std::string current;
    bool any = false;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        const auto* install = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        const auto* line = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
        const std::string id = install ? install : "";
        // The any flag makes the first row open a stream even when its id is empty and so equals
        // the initial current.
        if (!any || id != current) {
            out.push_back({"install " + id, {}});
            current = id;
            any = true;
        }
        if (line && *line) out.back().lines.emplace_back(line);
    }
    const bool ok = rc == SQLITE_DONE;
    // The message belongs to the connection, so it is read before the close.
    if (!ok) error = file.string() + ": " + sqlite3_errmsg(db);
    sqlite3_finalize(q);
    sqlite3_close(db);
    return ok;
}

// "analytics.jsonl" -> (itself, 0); "analytics.jsonl.1" -> ("analytics.jsonl", 1); other
// names are not event files.
bool eventFileName(const std::string& name, std::string& base, int& older) {
    const std::string ext = ".jsonl";
    const auto at = name.rfind(ext);
    if (at == std::string::npos || at == 0) return false;
    const std::string tail = name.substr(at + ext.size());
    if (tail.empty()) {
        base = name;
        older = 0;
        return true;
    }
    // At most five digits pass, which keeps std::stoi below from overflowing.
    if (tail.size() < 2 || tail[0] != '.' ||
        tail.find_first_not_of("0123456789", 1) != std::string::npos || tail.size() > 6)
        return false;
    base = name.substr(0, at + ext.size());
    older = std::stoi(tail.substr(1));
    return true;
}

}  // namespace

bool readLabEvents(const std::string& path, std::vector<labStream>& out, std::string& error) {
    std::error_code ec;
    const fs::path p(path);
    if (fs::is_regular_file(p, ec)) {
        if (isDatabase(p)) return readDatabase(p, out, error);
        labStream s{p.string(), {}};
        appendLines(p, s.lines);
        out.push_back(std::move(s));
        return true;
    }
    if (!fs::is_directory(p, ec)) {
        error = path + ": no such file or directory";
        return false;
    }
    // Each device's files, its older parts first (the highest number is the oldest).
    std::map<std::string, std::vector<std::pair<int, fs::path>>> devices;
    for (fs::recursive_directory_iterator it(p, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string base;
        int older = 0;
        if (!eventFileName(it->path().filename().string(), base, older)) continue;
        // The key includes the folder, so logs with the same name in different folders stay
        // separate devices. The map also gives the streams a fixed order, whatever order the
        // directory is listed in.
        devices[(it->path().parent_path() / base).generic_string()].push_back({older, it->path()});
    }
    if (ec) {
        error = path + ": " + ec.message();
        return false;
    }
    for (auto& [device, files] : devices) {
        // Parts 2, 1 and 0 are read in that order, which puts the lines in the order of writing.
        std::sort(files.begin(), files.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        labStream s{device, {}};
        for (const auto& f : files) appendLines(f.second, s.lines);
        out.push_back(std::move(s));
    }
    return true;
}

}  // namespace game
