#pragma once
#include <string>

namespace engine {

// The whole of a file at once, in one read: reading through a stream's buffer a character at a
// time is a good part of loading content in the browser build. False when it cannot be read.
bool readWholeFile(const std::string& path, std::string& out);

}  // namespace engine
