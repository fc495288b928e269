// stackrun_cook MODEL.glb: writes MODEL.glb.cooked beside it, the model as the game loads it
// (engine/anim/CookedModel.h). The build runs it for every model under content/models. A file
// already holding those bytes is left alone; a model that does not import gets no cooked file
// (the game then reads, and reports, the model file itself), so content never breaks the build.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "engine/anim/CookedModel.h"
#include "engine/anim/ModelFile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: stackrun_cook MODEL.glb\n");
        return 2;
    }
    const std::string source = argv[1];
    const std::string cooked = engine::cookedPathOf(source);
    std::error_code ec;
    std::string problem;
    auto model = engine::importModel(source, problem);
    if (!model) {
        std::fprintf(stderr, "stackrun_cook: warning: %s: %s (not cooked)\n", source.c_str(),
                     problem.c_str());
        std::filesystem::remove(cooked, ec);
        return 0;
    }
    std::ifstream in(source, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const std::vector<std::uint8_t> out = engine::cookModel(*model, bytes);
    {
        std::ifstream old(cooked, std::ios::binary);
        const std::vector<std::uint8_t> was((std::istreambuf_iterator<char>(old)),
                                            std::istreambuf_iterator<char>());
        if (was == out) return 0;
    }
    // Written aside and renamed over, so a build running beside this one never reads half a file.
    const std::string tmp = cooked + ".tmp" + std::to_string(static_cast<long>(::getpid()));
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(out.data()),
                static_cast<std::streamsize>(out.size()));
        if (!f.flush()) {
            std::fprintf(stderr, "stackrun_cook: %s: cannot be written\n", tmp.c_str());
            std::filesystem::remove(tmp, ec);
            return 1;
        }
    }
    std::filesystem::rename(tmp, cooked, ec);
    if (ec) {
        std::fprintf(stderr, "stackrun_cook: %s: %s\n", cooked.c_str(), ec.message().c_str());
        std::filesystem::remove(tmp, ec);
        return 1;
    }
    return 0;
}
