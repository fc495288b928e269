#include "engine/core/Paths.h"

namespace engine {

std::string unsafePathReason(std::string_view path) {
    if (path.empty()) return "is empty";
    if (path.front() == '/' || path.front() == '\\') return "is absolute";
    // A drive letter or a back-slash separator only means something elsewhere, but a file
    // authored with one would behave differently per platform.
    if (path.find('\\') != std::string_view::npos) return "has a back-slash";
    if (path.size() >= 2 && path[1] == ':') return "is absolute";
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part.empty()) return "has an empty part";
        if (part == "..") return "leaves its directory (\"..\")";
        if (part == ".") return "has a \".\" part";
        start = end + 1;
    }
    return {};
}

bool hasExtension(std::string_view path, std::string_view ext) {
    return path.size() > ext.size() && path.substr(path.size() - ext.size()) == ext;
}

std::string fileStem(std::string_view path, std::string_view ext) {
    if (const auto slash = path.rfind('/'); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    if (hasExtension(path, ext)) path.remove_suffix(ext.size());
    return std::string(path);
}

}  // namespace engine
