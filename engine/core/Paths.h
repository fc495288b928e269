#pragma once
// Authored relative paths (content references, the save file's name) must stay inside their
// root: a path that climbs out, starts at the file-system root or has an empty part could reach
// a file the game has no business touching. And what the game reads of a path's name.
#include <string>
#include <string_view>

namespace engine {

// Empty when `path` is a plain relative path ("a/b.json"); else why it is refused.
std::string unsafePathReason(std::string_view path);

// Whether `path` names a file of the kind `ext` (".png"): it ends in it, after a name.
bool hasExtension(std::string_view path, std::string_view ext);
// The file's name without its folders, and without `ext` where it ends in it:
// ("data/levels/level1.json", ".json") gives "level1".
std::string fileStem(std::string_view path, std::string_view ext);

}  // namespace engine
