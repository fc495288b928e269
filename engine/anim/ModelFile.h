#pragma once
// A model file the content names. Naming it only checks that it is a binary glTF 2.0 file (or
// that its cooked file is there); the model itself is read when the game first asks for it, from
// its cooked file where the build made one (CookedModel.h). Native builds hand it to a background
// thread from the moment it is named, so start-up does not wait for it and it is usually there
// by its first use; the browser build reads it at that use. The content check reads every model
// whole when it is named, so a damaged one (or a cooked file that is not what its model file
// cooks to now) is an error of the field naming it.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Model.h"
#include "engine/data/FileAsset.h"

namespace engine {

class ModelFile {
public:
    ModelFile(std::string fullPath, std::string name);  // `name`: the content path, for messages
    ModelFile(std::shared_ptr<const Model> model, std::string name);  // already read
    ~ModelFile();
    ModelFile(const ModelFile&) = delete;
    ModelFile& operator=(const ModelFile&) = delete;

    // The model, read by now (waiting for the background thread if it is at it); null when the
    // file does not read, which is logged once with the file's name and what is wrong. Called
    // on the game thread only.
    const std::shared_ptr<const Model>& model() const;
    // The model if it was asked for already or read whole; never reads, so a check made while
    // the content loads sees the same whatever the background thread has done.
    const Model* ifAskedFor() const { return asked_ ? model_.get() : nullptr; }
    const std::string& name() const { return name_; }

    // Waits until the background thread has read every model file named so far, so a first
    // frame that draws them waits on nothing (native builds; the browser reads at first use).
    static void finishReading();

    // The next model file named and read but not yet handed out here, oldest first; null when
    // there is none, or when the background thread has not finished the oldest yet (it is
    // handed out once it has). The renderer uploads them ahead of their first draw, a few a
    // frame, so that upload never reads a file on the game thread.
    static std::shared_ptr<const ModelFile> nextNamed();

    // Model files named so far (each a file handed to the background thread, or to be read at
    // first use where there is none). A load that names none was read ahead.
    static int namedCount();
    // Models the game thread read itself, or waited for mid-read, because the background thread
    // had not finished them when they were first asked for: each a stall the reading ahead
    // missed. Counted only where a background thread reads (the browser reads at first use).
    static int gameThreadReads();
    // The names of those read since the last call, oldest first (the game reports them).
    static std::vector<std::string> takeGameThreadReads();

    struct Reading;  // shared with the background thread

private:
    std::string name_;
    mutable std::shared_ptr<Reading> reading_;  // until the model is taken
    mutable std::shared_ptr<const Model> model_;
    mutable bool asked_ = false;
};

// A model file imported (glTF) with its clips' tracks made: what a cooked file holds.
std::shared_ptr<const Model> importModel(const std::string& fullPath, std::string& problem);
// The model the game plays: from its cooked file where that is there and made from this
// version of the model file, else imported (with `warning` saying why a cooked file was passed
// over).
std::shared_ptr<const Model> readModel(const std::string& fullPath, std::string& problem,
                                       std::string& warning);

// The content's loader for ".glb" files: a ModelFile, read whole now for FileRead::Whole.
std::shared_ptr<const void> loadModelFile(const std::string& fullPath, const std::string& name,
                                          FileRead read, std::string& problem);

class Content;
// Names every model file the content file at `path` (a template or data asset) reaches, through
// the templates and data assets it names in turn, without building any of them: the background
// thread reads them while nothing that names them is made yet, so no object, identity or pool
// comes of it. A file that is missing or broken is passed over here; building what names it
// reports it. Each file is walked once per content. Returns how many model files it named that
// were not named before.
int readModelsAhead(Content& content, const std::string& path);

class Renderer;
// The model file a renderer names in `mesh` (".glb" files are the only loaded meshes); null for a
// built-in mesh.
const ModelFile* modelFileOf(const Renderer& r);
// Its model, read now if it was not yet; null for a built-in mesh or a file that does not read.
// Handed out by reference: animators and the draw lists ask for it every frame.
const std::shared_ptr<const Model>& modelOf(const Renderer& r);

}  // namespace engine
