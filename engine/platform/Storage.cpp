#include "engine/platform/Storage.h"

namespace engine {

Storage::Storage() = default;
std::string Storage::defaultDirectory() { return {}; }
void Storage::setDirectory(std::string dir) { dir_ = std::move(dir); }
std::string Storage::join(const std::string& dir, const std::string& name) { return dir + "/" + name; }
bool Storage::exists(const std::string&) const { return false; }
std::optional<std::string> Storage::read(const std::string&, std::string*) const { return std::nullopt; }
bool Storage::replace(const std::string&, const std::string&, std::string*) { return false; }
bool Storage::remove(const std::string&, std::string*) { return true; }
bool Storage::rename(const std::string&, const std::string&, std::string*) { return false; }
bool Storage::append(const std::string&, const std::string&) { return false; }

}  // namespace engine
