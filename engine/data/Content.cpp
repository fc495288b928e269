#include "engine/data/Content.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/data/FileAsset.h"
#include "engine/data/Loader.h"
#include "engine/platform/AnalyticsSender.h"
#include "engine/platform/AnalyticsSettings.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
Content* gCurrent = nullptr;

// 0 for a file that is not there.
std::uintmax_t fileSize(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

// Data assets by address, for dumps ("data/levels/level1.json" rather than a type name).
std::map<const void*, std::string>& assetPaths() {
    static std::map<const void*, std::string> m;
    return m;
}

// Builds the document as the library's own parser does, and notes the first key that appears
// twice in one object (the parser would keep one of them silently: a designer's typo must not
// pick a value) and the parser's message, with its byte position, for a file that is not JSON.
struct CheckedSax {
    using Dom = nlohmann::detail::json_sax_dom_parser<Json>;
    explicit CheckedSax(Json& out) : dom(out, false) {}
    Dom dom;
    std::vector<std::vector<std::string>> keys;  // of each open object, reused
    std::size_t depth = 0;
    std::string duplicate;
    std::string message;

    bool null() { return dom.null(); }
    bool boolean(bool v) { return dom.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) {
        return dom.number_float(v, s);
    }
    bool string(Json::string_t& v) { return dom.string(v); }
    bool binary(Json::binary_t& v) { return dom.binary(v); }
    bool start_object(std::size_t n) {
        if (depth == keys.size()) keys.emplace_back();
        keys[depth++].clear();
        return dom.start_object(n);
    }
    bool key(Json::string_t& k) {
        std::vector<std::string>& seen = keys[depth - 1];
        if (std::find(seen.begin(), seen.end(), k) == seen.end())
            seen.push_back(k);
        else if (duplicate.empty())
            duplicate = k;
        return dom.key(k);
    }
    bool end_object() {
        --depth;
        return dom.end_object();
    }
    bool start_array(std::size_t n) { return dom.start_array(n); }
    bool end_array() { return dom.end_array(); }
    bool parse_error(std::size_t at, const std::string& token,
                     const nlohmann::detail::exception& ex) {
        message = ex.what();
        return dom.parse_error(at, token, ex);
    }
};
}  // namespace

Content::Content(std::string rootDir) : root_(std::move(rootDir)), self_(this, [](Content*) {}) {}

Content::~Content() {
    for (auto& [path, e] : files_)
        if (e->asset) assetPaths().erase(e->asset.get());
    if (gCurrent == this) gCurrent = nullptr;
}

Content* Content::current() {
    return gCurrent;
}
void Content::setCurrent(Content* c) {
    gCurrent = c;
}

std::string Content::refusedReference(const std::string& path, Kind want) {
    const std::string unsafe = unsafePathReason(path);
    if (!unsafe.empty())
        return fmt::format("path \"{}\" {}: it must stay inside the content directory", path,
                           unsafe);
    const bool isTemplate = path.rfind("templates/", 0) == 0;
    const bool isAsset = path.rfind("data/", 0) == 0;
    if (want == Kind::Template && !isTemplate)
        return fmt::format("{} is {}, but an object template (templates/...) is expected", path,
                           isAsset ? "a data asset" : "not an object template");
    if (want == Kind::Asset && !isAsset)
        return fmt::format("{} is {}, but a data asset (data/...) is expected", path,
                           isTemplate ? "an object template" : "not a data asset");
    return {};
}

std::string Content::pathProblem(const std::string& path) const {
    if (const std::string unsafe = unsafePathReason(path); !unsafe.empty())
        return fmt::format("path \"{}\" {}: it must stay inside the content directory", path,
                           unsafe);
    if (leadsOut(path))
        return fmt::format("path \"{}\" leads out of the content directory through a link", path);
    return {};
}

bool Content::leadsOut(const std::string& path) const {
    namespace fs = std::filesystem;
    if (auto it = linkChecks_.find(path); it != linkChecks_.end()) return it->second;
    std::error_code ec;
    if (rootReal_.empty()) rootReal_ = fs::weakly_canonical(root_, ec);
    bool out = false;
    fs::path at = root_;
    // Each part that is a link must land inside the content directory.
    for (const auto& part : fs::path(path)) {
        at /= part;
        if (!fs::is_symlink(at, ec)) continue;
        const fs::path real = fs::weakly_canonical(at, ec);
        const auto [r, p] =
            std::mismatch(rootReal_.begin(), rootReal_.end(), real.begin(), real.end());
        if (ec || r != rootReal_.end()) {
            out = true;
            break;
        }
    }
    linkChecks_.emplace(path, out);
    return out;
}

bool Content::fileExists(const std::string& path) const {
    namespace fs = std::filesystem;
    // A path that leaves the content directory names nothing in it, whatever is there.
    if (!pathProblem(path).empty()) return false;
    {
        const std::size_t slash = path.rfind('/');
        const std::string folder =
            slash == std::string::npos ? std::string() : path.substr(0, slash);
        auto it = folderFiles_.find(folder);
        if (it == folderFiles_.end()) {
            std::set<std::string, std::less<>> names;
            std::error_code ec;
            for (auto d = fs::directory_iterator(root_ + "/" + folder, ec);
                 !ec && d != fs::directory_iterator(); d.increment(ec))
                if (std::error_code typeEc; d->is_regular_file(typeEc))
                    names.insert(d->path().filename().string());
            it = folderFiles_.emplace(folder, std::move(names)).first;
        }
        if (it->second.count(std::string_view(path).substr(slash + 1))) return true;
    }
    // Not listed: written since the folder was read, or a path the listing does not cover.
    std::error_code ec;
    return fs::is_regular_file(root_ + "/" + path, ec);
}

bool Content::readJson(const std::string& path, Json& out, std::string& problem) const {
    if (const std::string why = pathProblem(path); !why.empty()) {
        problem = why;
        return false;
    }
    std::string text;
    if (!readWholeFile(root_ + "/" + path, text)) {
        problem = "missing file";
        return false;
    }
    CheckedSax sax(out);
    if (!Json::sax_parse(text, &sax, nlohmann::detail::input_format_t::json, true, true) ||
        sax.dom.is_errored()) {
        out = Json();
        problem = "not valid JSON: " + sax.message;
        return false;
    }
    if (!sax.duplicate.empty()) {
        problem = fmt::format("key \"{}\" appears twice in one object", sax.duplicate);
        return false;
    }
    return true;
}

std::shared_ptr<const void> Content::file(const std::string& path,
                                          std::vector<std::string>* errors) {
    auto it = loadedFiles_.find(path);
    if (it == loadedFiles_.end()) {
        LoadedFile f;
        if (FileLoader load = fileLoaderFor(path); !load)
            f.error = path + ": not a loadable file type";
        else if (std::string why = pathProblem(path); !why.empty())
            f.error = std::move(why);
        else if (const std::string_view standIn = fileShippedAs(path);
                 !fileExists(path) && (standIn.empty() || !fileExists(path + std::string(standIn))))
            f.error = path + ": missing file";
        else if (const std::uintmax_t size = fileSize(root_ + "/" + path);
                 size > limits().modelBytes)
            f.error = fmt::format("{}: {} bytes, more than the {} a model may have (limits.json)",
                                  path, size, limits().modelBytes);
        else if (std::string problem;
                 !(f.data = load(root_ + "/" + path, path, fileRead_, problem)))
            f.error = path + ": " + problem;
        it = loadedFiles_.emplace(path, std::move(f)).first;
    }
    if (!it->second.data && errors) loader::addError(*errors, it->second.error);
    return it->second.data;
}

namespace {
// What a component can only check once the template around it has loaded.
void checkComponents(const Template& t, std::vector<std::string>& errors) {
    for (std::size_t i = 0; i < t.objects.size(); ++i)
        for (const ProtoComponent& pc : t.objects[i].components)
            if (pc.type->templateProblems)
                for (const std::string& m :
                     pc.type->templateProblems(t, static_cast<int>(i), *pc.proto))
                    loader::addError(errors,
                                     t.path + ": " + t.objectPath(static_cast<int>(i)) + ": " + m);
}
}  // namespace

Content::FileEntry& Content::loadTemplateFile(const std::string& path, bool isScene) {
    if (auto it = files_.find(path); it != files_.end()) return *it->second;
    FileEntry& e = *(files_[path] = std::make_unique<FileEntry>());
    e.loading = true;
    e.tpl = std::make_shared<Template>();
    e.tpl->path = path;
    e.tpl->isScene = isScene;
    Json j;
    std::string problem;
    if (readJson(path, j, problem))
        loader::parseTemplate(*this, e, path, j);
    else
        loader::addError(e.errors, path + ": " + problem);
    e.tpl->finish();
    if (e.errors.empty()) checkComponents(*e.tpl, e.errors);
    e.tpl->failed = !e.errors.empty();
    e.loading = false;
    return e;
}

Content::FileEntry& Content::loadAssetFile(const std::string& path) {
    if (auto it = files_.find(path); it != files_.end()) return *it->second;
    FileEntry& e = *(files_[path] = std::make_unique<FileEntry>());
    e.loading = true;
    Json j;
    std::string problem;
    if (readJson(path, j, problem))
        loader::parseAsset(*this, e, path, j);
    else
        loader::addError(e.errors, path + ": " + problem);
    if (e.asset) assetPaths()[e.asset.get()] = path;
    e.loading = false;
    return e;
}

std::string Content::texturePictureProblem(const std::string& path) const {
    if (!hasExtension(path, ".png")) return {};
    if (const std::string unsafe = unsafePathReason(path); !unsafe.empty())
        return "path " + unsafe + ": it must stay inside the content directory";
    std::ifstream in(root_ + "/" + path, std::ios::binary);
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return "no such PNG file";
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(kSignature, kSignature + 8, head)) return "not a PNG file";
    auto side = [&](int at) {
        return (std::uint32_t(head[at]) << 24) | (std::uint32_t(head[at + 1]) << 16) |
               (std::uint32_t(head[at + 2]) << 8) | std::uint32_t(head[at + 3]);
    };
    const std::uint32_t w = side(16), h = side(20);
    auto fits = [](std::uint32_t v) { return v > 0 && v <= 512 && (v & (v - 1)) == 0; };
    if (!fits(w) || !fits(h))
        return "is " + std::to_string(w) + "x" + std::to_string(h) +
               ": a texture's sides are powers of two of at most 512 (mipmaps)";
    return {};
}

const Content::Limits& Content::limits() {
    if (limitsLoaded_) return limits_;
    limitsLoaded_ = true;
    readLimits();
    // The check names each fault as an error; play says once what it goes on with.
    if (!limitErrors_.empty() && !validating()) {
        std::string problems;
        for (const std::string& m : limitErrors_)
            problems += (problems.empty() ? "" : "; ") + m.substr(m.find(": ") + 2);
        logWarning(
            fmt::format("CONTENT FILE limits.json CANT BE USED AS IT IS ({}), MODELS TAKE "
                        "UP TO {} BYTES A FILE AND {} A SCENE OR TEMPLATE",
                        problems, limits_.modelBytes, limits_.templateModelBytes));
    }
    return limits_;
}

void Content::readLimits() {
    if (!fileExists("limits.json")) return;
    Json j;
    std::string problem;
    if (!readJson("limits.json", j, problem)) {
        limitErrors_.push_back("limits.json: " + problem);
        return;
    }
    if (!j.is_object()) {
        limitErrors_.push_back("limits.json: not a JSON object");
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::uintmax_t* field = it.key() == "modelBytes"           ? &limits_.modelBytes
                                : it.key() == "templateModelBytes" ? &limits_.templateModelBytes
                                                                   : nullptr;
        if (!field)
            limitErrors_.push_back(fmt::format("limits.json: {}: unknown field", it.key()));
        else if (!it->is_number_unsigned() || it->get<std::uintmax_t>() == 0)
            limitErrors_.push_back(
                fmt::format("limits.json: {}: expected a number of bytes above 0", it.key()));
        else
            *field = it->get<std::uintmax_t>();
    }
    return;
}

bool Content::loadMaterials(std::vector<std::string>& errors) {
    if (!materialsLoaded_) {
        materialsLoaded_ = true;
        Json j;
        std::string problem;
        if (readJson("materials.json", j, problem))
            loader::parseMaterials("materials.json", j, materials_, materialErrors_);
        else
            loader::addError(materialErrors_, "materials.json: " + problem);
        for (const auto& [name, m] : materials_)
            if (const std::string p = texturePictureProblem(m->texture); !p.empty())
                loader::addError(materialErrors_,
                                 "materials.json: " + name + ": texture: " + m->texture + ": " + p);
    }
    for (const auto& m : materialErrors_) loader::addError(errors, m);
    return materialErrors_.empty();
}

namespace {
void copyErrors(const std::vector<std::string>& from, std::vector<std::string>* to) {
    if (to)
        for (const auto& m : from) loader::addError(*to, m);
}
}  // namespace

bool Content::buildScene(Scene& scene, const std::string& name, std::vector<std::string>& errors) {
    const std::string path = "scenes/" + name + ".json";
    if (std::string why = pathProblem(path); !why.empty()) {
        loader::addError(errors, why);
        return false;
    }
    if (!fileExists(path)) {
        loader::addError(errors, path + ": missing file");
        return false;
    }
    FileEntry& e = loadTemplateFile(path, true);
    copyErrors(e.errors, &errors);
    if (!e.errors.empty()) return false;
    if (!e.tpl->isScene) {
        loader::addError(errors, path + ": is a template, not a scene");
        return false;
    }
    e.tpl->instantiate(scene, nullptr);
    return true;
}

void Content::install(Scene& scene) {
    scene.setBuilder([this](Scene& s, const std::string& name) {
        std::vector<std::string> errors;
        if (!buildScene(s, name, errors))
            for (const auto& m : errors) logError(m);
    });
}

Prefab Content::prefab(const std::string& path, std::vector<std::string>* errors) {
    if (const std::string why = refusedReference(path, Kind::Template); !why.empty()) {
        copyErrors({why}, errors);
        return {};
    }
    if (const std::string why = pathProblem(path); !why.empty()) {
        copyErrors({why}, errors);
        return {};
    }
    if (!fileExists(path)) {
        copyErrors({path + ": missing file"}, errors);
        return {};
    }
    FileEntry& e = loadTemplateFile(path, false);
    copyErrors(e.errors, errors);
    if (!e.errors.empty() || !e.tpl || e.tpl->isScene) return {};
    return Prefab(e.tpl);
}

std::shared_ptr<void> Content::assetOf(const std::string& path, const TypeInfo* type,
                                       std::vector<std::string>* errors) {
    if (const std::string why = refusedReference(path, Kind::Asset); !why.empty()) {
        copyErrors({why}, errors);
        return nullptr;
    }
    if (const std::string why = pathProblem(path); !why.empty()) {
        copyErrors({why}, errors);
        return nullptr;
    }
    if (!fileExists(path)) {
        copyErrors({path + ": missing file"}, errors);
        return nullptr;
    }
    FileEntry& e = loadAssetFile(path);
    copyErrors(e.errors, errors);
    if (!e.errors.empty()) return nullptr;
    if (type && e.type != type) {
        copyErrors(
            {fmt::format("{}: is a {}, not a {}", path, e.type ? e.type->name : "?", type->name)},
            errors);
        return nullptr;
    }
    return e.asset;
}

SoundRef Content::sound(const std::string& path, std::string* error) {
    if (auto it = sounds_.find(path); it != sounds_.end()) return it->second;
    if (std::string why = pathProblem(path); !why.empty()) {
        if (error) *error = std::move(why);
        return nullptr;
    }
    if (!fileExists(path)) {
        if (error) *error = "missing file " + path;
        return nullptr;
    }
    std::string bytes, problem;
    SoundRef s;
    if (!readWholeFile(root_ + "/" + path, bytes))
        problem = "it cannot be read";
    else
        s = pendingVorbis(std::move(bytes), path, problem);
    if (!s) {
        // The check names it as an error; play goes on without that one sound.
        if (validating()) {
            if (error) *error = fmt::format("{}: {}", path, problem);
            return nullptr;
        }
        warnUnusableSound(path, problem);
        s = silentSound(path);
    }
    sounds_.emplace(path, s);
    return s;
}

MaterialRef Content::material(const std::string& name, std::vector<std::string>* errors) {
    std::vector<std::string> libErrors;
    if (!loadMaterials(libErrors)) {
        copyErrors(libErrors, errors);
        return nullptr;
    }
    auto it = materials_.find(name);
    if (it == materials_.end()) {
        copyErrors({fmt::format("materials.json: unknown material \"{}\"", name)}, errors);
        return nullptr;
    }
    return it->second;
}

namespace {
// Content paths of the JSON files below a folder, sorted.
std::vector<std::string> jsonFiles(const std::string& root, const std::string& folder,
                                   bool recursive) {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    std::error_code ec;
    const fs::path base = fs::path(root) / folder;
    if (!fs::is_directory(base, ec)) return out;
    auto add = [&](const fs::directory_entry& d) {
        if (d.is_regular_file() && d.path().extension() == ".json")
            out.push_back(d.path().lexically_relative(root).generic_string());
    };
    if (recursive)
        for (const auto& d : fs::recursive_directory_iterator(base, ec)) add(d);
    else
        for (const auto& d : fs::directory_iterator(base, ec)) add(d);
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

bool Content::validateAll(std::vector<std::string>& errors) {
    std::error_code ec;
    if (!std::filesystem::is_directory(root_, ec)) {
        loader::addError(errors, root_ + ": no content directory");
        return false;
    }
    // Files are read whole as they are named, so every problem is one of the field naming them.
    fileRead_ = FileRead::Whole;
    // The game starts in the main scene.
    if (!fileExists("scenes/main.json")) loader::addError(errors, "scenes/main.json: missing file");
    for (const auto& p : jsonFiles(root_, "scenes", false))
        copyErrors(loadTemplateFile(p, true).errors, &errors);
    for (const auto& p : jsonFiles(root_, "templates", true))
        copyErrors(loadTemplateFile(p, false).errors, &errors);
    for (const auto& p : jsonFiles(root_, "data", true))
        copyErrors(loadAssetFile(p).errors, &errors);
    if (fileExists("materials.json")) loadMaterials(errors);
    limits();
    for (const auto& m : limitErrors_) loader::addError(errors, m);
    // What the models of each scene and template take together, with every template it places.
    for (const auto& [path, e] : files_) {
        std::uintmax_t total = 0;
        for (const std::string& f : e->files) total += fileSize(root_ + "/" + f);
        if (e->tpl && total > limits_.templateModelBytes)
            loader::addError(errors, fmt::format("{}: its models take {} bytes, more than the {} "
                                                 "a scene or template may use (limits.json)",
                                                 path, total, limits_.templateModelBytes));
    }
    // Sounds are decoded only when first played; the check decodes every one now.
    for (const auto& [path, sound] : sounds_)
        if (std::string problem; !decodeSound(sound, problem))
            loader::addError(errors, path + ": " + problem);
    // Models no template names yet still have to load.
    std::vector<std::string> loadable;
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Lexically: a link is named by where it is, not by where it leads.
        std::string rel = it->path().lexically_relative(root_).generic_string();
        if (it->is_regular_file(ec) && fileLoaderFor(rel)) loadable.push_back(std::move(rel));
    }
    std::sort(loadable.begin(), loadable.end());
    for (const auto& p : loadable) file(p, &errors);
    return errors.empty();
}

std::string Content::assetPath(const void* asset) {
    auto it = assetPaths().find(asset);
    return it == assetPaths().end() ? std::string() : it->second;
}

int validateContent(const std::string& dir, std::ostream& out, const ContentCheck& extra) {
    Content content(dir);
    std::vector<std::string> errors;
    content.validateAll(errors);
    // The analytics address is used at start-up, where a bad one would only show in the log.
    if (content.fileExists("data/analytics.json"))
        if (Asset<AnalyticsSettings> a = content.asset<AnalyticsSettings>("data/analytics.json"))
            if (std::string why; !a->url.empty() && !AnalyticsSender::validUrl(a->url, &why))
                errors.push_back("data/analytics.json: AnalyticsSettings.url: " + why);
    if (extra) extra(content, errors);
    const bool ok = errors.empty();
    for (const auto& m : errors) out << m << "\n";
    if (ok)
        out << "content OK\n";
    else
        out << errors.size() << (errors.size() == 1 ? " error\n" : " errors\n");
    return ok ? 0 : 1;
}

}  // namespace engine
