#pragma once
// The level names of a list of the authored progression ("allLevelsMain", "levelsRandom"), read
// from the source tree's content without loading a game: tests made per level use it before any
// test runs.
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

inline std::vector<std::string> progressionLevels(const char* list) {
    std::ifstream in(STACKRUN_SOURCE_DIR "/content/data/progression.json");
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false, true);
    std::vector<std::string> names;
    if (j.is_discarded() || !j.contains("fields") || !j["fields"].contains(list)) return names;
    for (const auto& path : j["fields"][list]) {
        std::string name = path.get<std::string>();  // "data/levels/<name>.json"
        name = name.substr(name.rfind('/') + 1);
        names.push_back(name.substr(0, name.size() - 5));
    }
    return names;
}
