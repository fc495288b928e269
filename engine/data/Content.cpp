#include "engine/data/Content.h"

namespace engine {

struct Content::FileEntry {
    std::shared_ptr<Template> tpl;
    std::shared_ptr<void> asset;
    const TypeInfo* type = nullptr;
    std::vector<std::string> errors;
    bool loading = false;
};

Content::Content(std::string rootDir) : root_(std::move(rootDir)) {}
Content::~Content() = default;
namespace { Content* gCurrent = nullptr; }
Content* Content::current() { return gCurrent; }
void Content::setCurrent(Content* c) { gCurrent = c; }
bool Content::buildScene(Scene&, const std::string&, std::vector<std::string>& errors) {
    errors.push_back("not implemented");
    return false;
}
void Content::install(Scene&) {}
Prefab Content::prefab(const std::string&, std::vector<std::string>*) { return {}; }
std::shared_ptr<void> Content::assetOf(const std::string&, const TypeInfo*, std::vector<std::string>*) { return nullptr; }
MaterialRef Content::material(const std::string&, std::vector<std::string>*) { return nullptr; }
bool Content::validateAll(std::vector<std::string>&) { return true; }
std::string Content::assetPath(const void*) { return {}; }
int validateContent(const std::string&, std::ostream&) { return 0; }
Json dumpScene(const Scene&) { return Json::object(); }

}  // namespace engine
