#pragma once
// The content tree: scenes, object templates, data assets and the material library, each a JSON
// file under one root directory. Every file is parsed once and cached; a load either succeeds
// as a whole or reports every error it found (file, object path, field) and builds nothing.
//
//   content/scenes/<name>.json     {"objects": [ <object>, ... ]}
//   content/templates/**.json      <object>                        (one root)
//   content/data/**.json           {"type": "<record type>", "fields": { ... }}
//   content/materials.json         {"<name>": {"color": ..., "ints": {...}, ...}, ...}
//
// The format is described in docs/content.md.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/data/FileAsset.h"
#include "engine/data/Material.h"
#include "engine/data/Reflect.h"
#include "engine/data/Template.h"

namespace engine {

class Scene;

class Content {
public:
    explicit Content(std::string rootDir);
    ~Content();
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;

    const std::string& root() const { return root_; }
    // Null once this content is gone: what a reference parsed later reaches it through.
    std::weak_ptr<Content> weak() const { return self_; }
    // Whether `kept` (a weak() kept from before) is this content, not one opened before it.
    bool is(const std::weak_ptr<Content>& kept) const {
        return !kept.expired() && !kept.owner_before(self_) && !self_.owner_before(kept);
    }

    // The content the game runs on (set by start-up; tests set their own).
    static Content* current();
    static void setCurrent(Content* c);

    // Builds content/scenes/<name>.json into the scene, awake once everything is in place.
    // False (errors filled, scene untouched) when the scene or anything it uses has an error.
    bool buildScene(Scene& scene, const std::string& name, std::vector<std::string>& errors);
    // Makes the scene's reloads build from this content (errors go to the log).
    void install(Scene& scene);

    // An object template by content path ("templates/banknote.json"); empty on error.
    Prefab prefab(const std::string& path, std::vector<std::string>* errors = nullptr);
    // Templates named for later that turned out broken when they were first used (a run that
    // met one has failed, though it went on).
    int deferredFailures() const { return deferredFailures_; }
    void countDeferredFailure() { ++deferredFailures_; }
    // A data asset by content path ("data/settings.json"), shared by all that load it.
    template <class T>
    Asset<T> asset(const std::string& path, std::vector<std::string>* errors = nullptr) {
        return std::static_pointer_cast<T>(assetOf(path, &Types::record<T>(), errors));
    }
    std::shared_ptr<void> assetOf(const std::string& path, const TypeInfo* type,
                                  std::vector<std::string>* errors = nullptr);
    // A material of the library, shared; null (and an error) for an unknown name.
    MaterialRef material(const std::string& name, std::vector<std::string>* errors = nullptr);

    // A sound file by content path, read once and shared (the mixer decodes it when it first needs
    // it); null (with the reason) when it is missing or its path is refused. One that is there
    // and cannot be used (unreadable, not Ogg Vorbis) is an error too in the check, and in play
    // a silent sound, named in one warning.
    SoundRef sound(const std::string& path, std::string* error = nullptr);
    // A loadable file (a model, by its registered extension), read once and shared; null (and
    // "<path>: <problem>" in errors) when missing or broken.
    std::shared_ptr<const void> file(const std::string& path,
                                     std::vector<std::string>* errors = nullptr);

    // Loads every content file; true when there is no error at all.
    bool validateAll(std::vector<std::string>& errors);
    // Whether this content is being checked whole: what is otherwise built later is built at once.
    bool validating() const { return fileRead_ == FileRead::Whole; }

    // The content path of a loaded data asset, for dumps; empty when unknown.
    static std::string assetPath(const void* asset);

    // Loader internals (one entry per file).
    struct FileEntry;
    FileEntry& loadTemplateFile(const std::string& path, bool isScene);
    FileEntry& loadAssetFile(const std::string& path);
    bool loadMaterials(std::vector<std::string>& errors);
    // The authored limits (content/limits.json, optional): how large one model file may be,
    // and how much the models a scene or template uses (with every template it places) may
    // take together, so a level stays within what a phone loads.
    struct Limits {
        std::uintmax_t modelBytes = std::uintmax_t{16} << 20;
        std::uintmax_t templateModelBytes = std::uintmax_t{64} << 20;
    };
    const Limits& limits();
    void readLimits();
    // A regular file at a content path that stays inside the content directory.
    bool fileExists(const std::string& path) const;
    // Why a content path is refused (empty when it is fine): one path rule for every reference,
    // be it a scene, template, data asset, model or sound. Relative, no "..", no absolute path,
    // no link that leads out of the content directory.
    std::string pathProblem(const std::string& path) const;
    // Why a reference to `path` of this kind is refused (empty when it is fine): a path that
    // leaves the content directory, or a file of the other kind (templates live under
    // templates/, data assets under data/), which would load as nothing at run time.
    enum class Kind { Template, Asset };
    static std::string refusedReference(const std::string& path, Kind want);
    bool readJson(const std::string& path, Json& out, std::string& problem) const;
    // What is wrong with a material's ".png" texture (missing, not a PNG, sides not powers of two
    // up to 512); empty when it is fine or names a built-in texture.
    std::string texturePictureProblem(const std::string& path) const;

private:
    std::string root_;
    std::shared_ptr<Content> self_;  // owns nothing: only its weak copies' lifetime
    int deferredFailures_ = 0;
    std::map<std::string, std::unique_ptr<FileEntry>> files_;
    struct LoadedFile {
        std::shared_ptr<const void> data;
        std::string error;
    };
    std::map<std::string, LoadedFile> loadedFiles_;
    FileRead fileRead_ = FileRead::Check;
    // The files of each content folder, listed when a file there is first asked for: in the
    // browser's file system a stat per file asked for cost more than one listing per folder.
    mutable std::map<std::string, std::set<std::string, std::less<>>, std::less<>> folderFiles_;
    bool leadsOut(const std::string& path) const;
    mutable std::map<std::string, bool, std::less<>> linkChecks_;  // path -> leads out
    mutable std::filesystem::path rootReal_;
    std::map<std::string, MaterialRef> materials_;
    std::map<std::string, SoundRef> sounds_;
    std::vector<std::string> materialErrors_;
    bool materialsLoaded_ = false;
    Limits limits_;
    bool limitsLoaded_ = false;
    std::vector<std::string> limitErrors_;
};

// `stackrun --validate`: prints every error of the content tree; the process exit code. The extra
// check (the game's rules) runs after every file is loaded and adds its own lines.
using ContentCheck = std::function<void(Content&, std::vector<std::string>&)>;
int validateContent(const std::string& dir, std::ostream& out, const ContentCheck& extra = {});

// The live scene as JSON: objects by hierarchy with active flag, layer, world position and
// every registered component's field values.
Json dumpScene(const Scene& scene);

}  // namespace engine
