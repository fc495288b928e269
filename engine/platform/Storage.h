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
//
// A game frame never waits for the disk: replaceLater() holds the text in memory at once and a
// background thread writes it as replace() does; appends go to files kept open.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Storage {
public:
    Storage();
    ~Storage();  // waits for the background saves
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
    // Default: $XDG_DATA_HOME/stackrun, else ~/.local/share/stackrun.
    static std::string defaultDirectory();
    const std::string& directory() const { return dir_; }
    void setDirectory(std::string dir);  // creates it when missing
    // Takes the data directory for this process, so one game at a time saves there (a lock on
    // its lock file, held until the process ends); false, with why, when another game holds it.
    // A directory where no lock file can be made is not refused: its saves fail and say so.
    static constexpr const char* kLockFile = "stackrun.lock";
    bool lockDirectory(std::string* error = nullptr);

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
    // The same replace, off the calling frame: reads and exists() see the text at once, the disk
    // gets it from a background thread, in the order of the calls. `onFailure` gets the reason
    // on this thread, from poll() or flush(), once for each save that failed; the text stays in
    // memory as with replace(). Builds without threads write at once and report at poll().
    using SaveFailure = std::function<void(const std::string& error)>;
    void replaceLater(const std::string& path, std::string text, SaveFailure onFailure = {});
    // Hands over the outcomes of the saves that are done (the world does it once a frame).
    void poll();
    // Waits for every save on its way, then polls: before the files themselves are read from
    // outside, and at exit. Replaces, removes and renames here do it themselves when needed.
    void flush();
    // True while a failed replace of `path` is held in memory.
    bool heldInMemory(const std::string& path) const {
        auto it = held_.find(path);
        return it != held_.end() && it->second.failed;
    }
    bool remove(const std::string& path, std::string* error = nullptr);
    bool rename(const std::string& from, const std::string& to, std::string* error = nullptr);
    // Appends whole lines: a write that fails part-way is cut back off, so the file never ends
    // in a torn line. With `rotateAt` > 0 a file that would grow past it is first renamed to
    // `path` + ".1" (replacing the older one), so the file and its one predecessor stay under
    // twice that size. The file stays open for the next append: each one is a single write.
    bool append(const std::string& path, const std::string& text, std::uintmax_t rotateAt = 0,
                std::string* error = nullptr);

    // Called after every successful write (the browser build flushes its file system here).
    std::function<void()> afterWrite;
    // replaceLater writes at once, as builds without threads do: for a simulated player's
    // device, whose save nobody waits for and which should start no thread per play.
    bool writeAtOnce = false;

    class Writer;
    // A save done on the disk (or not), on its way back to the main thread.
    struct Outcome {
        std::uint64_t seq = 0;
        std::string path;
        std::string error;  // empty: written
        SaveFailure onFailure;
    };

private:
    // The text of a save still on its way, or of one that failed, by path.
    struct Held {
        std::string text;
        std::uint64_t seq = 0;  // of the latest save of the path
        bool failed = false;
    };
    void deliver(Outcome& o);
    void waitForSaves();  // flush(), if any save is on its way
    int openForAppend(const std::string& path, std::string* error);
    void closeAppend(const std::string& path);

    std::string dir_;
    std::map<std::string, Held> held_;
    std::map<std::string, int> appends_;  // path -> descriptor kept open for appends
    std::uint64_t seq_ = 0;
    std::size_t onItsWay_ = 0;        // saves handed to the writer and not yet delivered
    std::vector<Outcome> ready_;      // outcomes of saves written at once (builds without threads)
    std::unique_ptr<Writer> writer_;  // started by the first replaceLater()
    int lock_ = -1;                   // the lock file, while the directory is this process's
};

}  // namespace engine
