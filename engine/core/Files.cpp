#include "engine/core/Files.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace engine {

bool readWholeFile(const std::string& path, std::string& out) {
    out.clear();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) return false;
    // A directory opens too, and tells a size of its own (on some file systems near 2^63).
    struct stat st {};
    if (::fstat(::fileno(f.get()), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    // The size of a file, then whatever else is there (a pipe, a growing file).
    if (S_ISREG(st.st_mode) && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) out.append(chunk, n);
    return !std::ferror(f.get());
}

}  // namespace engine
