// Content JSON on any text: the input is loaded as an object template and as a data asset in a
// copy of the game's content (so its references reach real files), each time by a fresh
// Content, and must give errors or a load, never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/EngineTypes.h"
#include "engine/data/Content.h"
#include "game/GameTypes.h"

namespace {

std::string contentCopy() {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("stackrun-fuzz-content-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::copy(STACKRUN_CONTENT_DIR, dir, fs::copy_options::recursive);
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(
            fs::temp_directory_path() / ("stackrun-fuzz-content-" + std::to_string(getpid())), ec);
    });
    return dir.string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string root = [] {
        engine::registerEngineTypes();
        game::registerGameTypes();
        return contentCopy();
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(root + "/templates/fuzz.json", std::ios::binary | std::ios::trunc) << text;
    std::ofstream(root + "/data/fuzz.json", std::ios::binary | std::ios::trunc) << text;
    engine::Content content(root);
    std::vector<std::string> errors;
    content.prefab("templates/fuzz.json", &errors);
    content.assetOf("data/fuzz.json", nullptr, &errors);
    return 0;
}
