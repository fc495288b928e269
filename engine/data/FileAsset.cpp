#include "engine/data/FileAsset.h"

#include <map>

namespace engine {

namespace {
std::map<std::string, FileLoader, std::less<>>& loaders() {
    static std::map<std::string, FileLoader, std::less<>> m;
    return m;
}
std::map<std::string, std::string, std::less<>>& shippedAsSuffixes() {
    static std::map<std::string, std::string, std::less<>> m;
    return m;
}
}  // namespace

void registerFileLoader(std::string extension, FileLoader loader, std::string shippedAs) {
    loaders()[extension] = loader;
    shippedAsSuffixes()[std::move(extension)] = std::move(shippedAs);
}

std::string_view fileShippedAs(std::string_view path) {
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return {};
    auto it = shippedAsSuffixes().find(path.substr(dot));
    return it == shippedAsSuffixes().end() ? std::string_view() : std::string_view(it->second);
}

FileLoader fileLoaderFor(std::string_view path) {
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos)
        return nullptr;
    auto it = loaders().find(path.substr(dot));
    return it == loaders().end() ? nullptr : it->second;
}

}  // namespace engine
