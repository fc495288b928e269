#include "engine/data/FileAsset.h"

#include <map>

namespace engine {

namespace {
std::map<std::string, FileLoader, std::less<>>& loaders() {
    static std::map<std::string, FileLoader, std::less<>> m;
    return m;
}
}  // namespace

void registerFileLoader(std::string extension, FileLoader loader) {
    loaders()[std::move(extension)] = loader;
}

FileLoader fileLoaderFor(std::string_view path) {
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos)
        return nullptr;
    auto it = loaders().find(path.substr(dot));
    return it == loaders().end() ? nullptr : it->second;
}

}  // namespace engine
