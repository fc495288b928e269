#include "engine/core/Files.h"

#include <cstdio>
#include <memory>

namespace engine {

bool readWholeFile(const std::string& path, std::string& out) {
    out.clear();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) return false;
    // The size when the file can tell it, then whatever else is there (a pipe, a growing file).
    if (std::fseek(f.get(), 0, SEEK_END) == 0) {
        const long size = std::ftell(f.get());
        if (size > 0) out.reserve(static_cast<std::size_t>(size));
        std::rewind(f.get());
    }
    char chunk[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) out.append(chunk, n);
    return !std::ferror(f.get());
}

}  // namespace engine
