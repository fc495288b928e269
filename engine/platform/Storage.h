#pragma once
// Files in the persistent data directory. Writes replace the whole file through a temporary
// file and a rename, so a crash never leaves a torn file. A browser build backs the same
// directory with its own storage and syncs after each write.
#include <functional>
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

    bool exists(const std::string& path) const;
    std::optional<std::string> read(const std::string& path, std::string* error = nullptr) const;
    bool replace(const std::string& path, const std::string& text, std::string* error = nullptr);
    bool remove(const std::string& path, std::string* error = nullptr);
    bool rename(const std::string& from, const std::string& to, std::string* error = nullptr);
    bool append(const std::string& path, const std::string& text);

    // Called after every successful write (the browser build flushes its file system here).
    std::function<void()> afterWrite;

private:
    std::string dir_;
};

}  // namespace engine
