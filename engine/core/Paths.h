#pragma once
// Authored relative paths (content references, the save file's name) must stay inside their
// root: a path that climbs out, starts at the file-system root or has an empty part could reach
// a file the game has no business touching.
#include <string>
#include <string_view>

namespace engine {

// Empty when `path` is a plain relative path ("a/b.json"); else why it is refused.
std::string unsafePathReason(std::string_view path);

}  // namespace engine
