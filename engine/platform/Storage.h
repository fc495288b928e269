#pragma once
// Files in the persistent data directory.
//
// A replace is durable: the text goes to a temporary file that is flushed to the disk, renamed
// over the old file, and the directory is flushed too, so a crash or a power cut leaves the old
// file or the new one, never an empty or torn one. A replace that fails (full disk, read-only
// directory, something else in the file's place) keeps its text in memory: reads of that path
// return it and the next replace tries the disk again, so a failing disk costs durability, not
// the progress of the running game. A browser build backs the same directory with its own
// storage and syncs after each write.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace engine {

class Storage {
public:
    Storage();
    // Default: $XDG_DATA_HOME/stackrun, else ~/.local/share/stackrun.
    static std::string defaultDirectory();
    const std::string& directory() const { return dir_; }
    void setDirectory(std::string dir);  // creates it when missing

    // Joins with exactly one separator.
    static std::string join(const std::string& dir, const std::string& name);
    // The path of an authored file name inside the data directory; nullopt (and why) for a
    // name that would leave it (absolute, "..", empty parts).
    std::optional<std::string> pathOf(const std::string& name, std::string* error = nullptr) const;

    // A regular file there, or a replace of it held in memory.
    bool exists(const std::string& path) const;
    // The whole file (or the text of a replace held in memory); nullopt with the reason when it
    // exists but cannot be read, or does not exist.
    std::optional<std::string> read(const std::string& path, std::string* error = nullptr) const;
    bool replace(const std::string& path, const std::string& text, std::string* error = nullptr);
    // True while a failed replace of `path` is held in memory.
    bool heldInMemory(const std::string& path) const { return unwritten_.count(path) != 0; }
    bool remove(const std::string& path, std::string* error = nullptr);
    bool rename(const std::string& from, const std::string& to, std::string* error = nullptr);
    // Appends whole lines: a write that fails part-way is cut back off, so the file never ends
    // in a torn line. With `rotateAt` > 0 a file that would grow past it is first renamed to
    // `path` + ".1" (replacing the older one), so the file and its one predecessor stay under
    // twice that size.
    bool append(const std::string& path, const std::string& text, std::uintmax_t rotateAt = 0,
                std::string* error = nullptr);

    // Called after every successful write (the browser build flushes its file system here).
    std::function<void()> afterWrite;

private:
    std::string dir_;
    std::map<std::string, std::string> unwritten_;  // path -> text of a failed replace
};

}  // namespace engine
