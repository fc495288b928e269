#pragma once
// Content files that are not JSON (models), read once by a loader registered for their file
// extension and shared by every field that names them. A FileName field holds either such a
// content path or a plain name, so a renderer's "mesh" takes "box" as well as
// "models/hero/hand.glb"; a path that does not load is an error of the field that names it.
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// How much of a file a loader reads when the content names it.
enum class FileRead {
    Check,  // only what shows the file is of its kind; the rest may wait for its first use
    Whole,  // every byte now, every problem reported (the content check)
};

// Reads the file at `fullPath` (`name`, its content path, for messages); null and `problem`
// filled when it cannot.
using FileLoader = std::shared_ptr<const void> (*)(const std::string& fullPath,
                                                   const std::string& name, FileRead read,
                                                   std::string& problem);

// `extension` with its dot (".glb"). Registered once at start-up. `shippedAs`, when given, is
// a suffix of a file that a build may ship in the named file's place (the model's cooked file,
// "hero.glb.cooked"), which the loader reads when the file itself is not there.
void registerFileLoader(std::string extension, FileLoader loader, std::string shippedAs = {});
// The loader for a path's extension; null when the path names no loadable file.
FileLoader fileLoaderFor(std::string_view path);
// The suffix of the file that may stand in for `path`; empty when none may.
std::string_view fileShippedAs(std::string_view path);

struct FileName {
    std::string name;
    std::shared_ptr<const void> data;  // the loaded file when `name` is a loadable path

    FileName() = default;
    FileName(const char* n) : name(n) {}
    FileName(std::string n) : name(std::move(n)) {}
    bool isFile() const { return fileLoaderFor(name) != nullptr; }
    bool operator==(std::string_view n) const { return name == n; }
};

}  // namespace engine
