#include "engine/anim/ModelFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/anim/CookedModel.h"
#include "engine/anim/Gltf.h"
#include "engine/core/Log.h"
#include "engine/look/Renderer.h"

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define STACKRUN_MODEL_THREAD 1
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#endif

namespace engine {

struct ModelFile::Reading {
    enum class State : std::uint8_t { Waiting, Busy, Done };
    std::string fullPath;
    State state = State::Waiting;
    std::shared_ptr<const Model> model;
    std::string problem, warning;

    void read() { model = readModel(fullPath, problem, warning); }
};

namespace {

using Reading = ModelFile::Reading;

std::uint64_t modelFileSize(const std::string& path, bool& exists) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    exists = f != nullptr;
    if (!f) return 0;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::fclose(f);
    return size < 0 ? 0 : static_cast<std::uint64_t>(size);
}

bool modelFileBytes(const std::string& path, std::vector<std::uint8_t>& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    bool ok = size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(static_cast<std::size_t>(size));
        ok = std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    return ok;
}

// The content check: the model file imported, and its cooked file, where there is one, the
// same bytes a cook of it gives now.
std::shared_ptr<const Model> checkModel(const std::string& fullPath, std::string& problem) {
    const std::string cooked = cookedPathOf(fullPath);
    bool sourceThere = false, cookedThere = false;
    modelFileSize(fullPath, sourceThere);
    modelFileSize(cooked, cookedThere);
    if (!sourceThere && cookedThere) {  // shipped cooked only (the browser build)
        auto m = readCookedModel(cooked, problem);
        if (m) m->file = fullPath;
        return m;
    }
    auto model = importModel(fullPath, problem);
    if (!model || !cookedThere) return model;
    std::vector<std::uint8_t> source, onDisk;
    if (!modelFileBytes(fullPath, source) || !modelFileBytes(cooked, onDisk)) {
        problem = "its cooked file cannot be read";
        return nullptr;
    }
    if (cookModel(*model, source) != onDisk) {
        problem = "its cooked file is out of date or damaged (the build makes it again)";
        return nullptr;
    }
    return model;
}
using State = Reading::State;

#ifdef STACKRUN_MODEL_THREAD
bool gReaderGone = false;  // trivially destroyed, so it can be asked during the exit

// The background thread: reads the waiting files in the order they were named. A file the game
// asks for before the thread got to it is read on the game's thread at once rather than behind
// the others; one dropped before it was read is never read.
class Reader {
public:
    static Reader* get() {
        static Reader reader;
        return gReaderGone ? nullptr : &reader;
    }
    ~Reader() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        if (thread_.joinable()) thread_.join();
        gReaderGone = true;
    }

    void add(std::shared_ptr<Reading> r) {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread(&Reader::run, this);
            } catch (const std::system_error&) {
                return;  // no thread to spare: read at the first use
            }
        }
        queue_.push_back(std::move(r));
        work_.notify_one();
    }

    // Whether the caller is to read `r` itself; if the thread is reading it, waits until it is
    // done.
    bool claim(Reading& r) {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&r] { return r.state != State::Busy; });
        if (r.state == State::Done) return false;
        r.state = State::Done;
        return true;
    }

    // Until every file named so far is read (or dropped).
    void finish() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }

    void drop(Reading& r) {
        std::lock_guard lock(mutex_);
        if (r.state == State::Waiting) r.state = State::Done;
    }

private:
    void run() {
        for (;;) {
            std::shared_ptr<Reading> r;
            {
                std::unique_lock lock(mutex_);
                work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (stopping_) return;
                r = std::move(queue_.front());
                queue_.pop_front();
                if (r->state != State::Waiting) {
                    if (queue_.empty()) done_.notify_all();
                    continue;
                }
                r->state = State::Busy;
                busy_ = true;
            }
            r->read();
            {
                std::lock_guard lock(mutex_);
                r->state = State::Done;
                busy_ = false;
            }
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_, done_;
    std::deque<std::shared_ptr<Reading>> queue_;
    bool stopping_ = false;
    bool busy_ = false;
    std::thread thread_;
};
#endif

// Model files named and not yet handed out by ModelFile::nextNamed(); game thread only.
struct Named {
    std::vector<std::weak_ptr<const ModelFile>> files;
    std::size_t next = 0;

    void add(const std::shared_ptr<const ModelFile>& f) {
        // Files gone before anyone asked (a content no renderer drew) are not kept for ever.
        if (files.size() >= 256 && next == 0)
            files.erase(std::remove_if(files.begin(), files.end(),
                                       [](const auto& w) { return w.expired(); }),
                        files.end());
        files.push_back(f);
    }
};
Named& named() {
    static Named n;
    return n;
}

// What is wrong with a binary glTF's 12-byte header; empty when it is one (the rest may still be
// damaged: that shows when the model is read).
std::string glbHeaderProblem(const std::string& fullPath) {
    std::FILE* f = std::fopen(fullPath.c_str(), "rb");
    if (!f) return "cannot be read";
    unsigned char h[12] = {};
    const std::size_t got = std::fread(h, 1, sizeof h, f);
    const bool sized = std::fseek(f, 0, SEEK_END) == 0;
    const long size = sized ? std::ftell(f) : -1;
    std::fclose(f);
    if (got < sizeof h || size < 20) return "not a glTF 2.0 file: too short";
    const auto word = [&h](int at) {
        std::uint32_t w = 0;
        for (int i = 3; i >= 0; --i) w = w << 8 | h[at + i];
        return w;
    };
    if (std::memcmp(h, "glTF", 4) != 0 || word(4) != 2) return "not a glTF 2.0 file";
    if (word(8) > static_cast<unsigned long>(size))
        return "not a glTF 2.0 file: shorter than its header says";
    return {};
}

}  // namespace

ModelFile::ModelFile(std::string fullPath, std::string name)
    : name_(std::move(name)), reading_(std::make_shared<Reading>()) {
    reading_->fullPath = std::move(fullPath);
#ifdef STACKRUN_MODEL_THREAD
    if (Reader* r = Reader::get()) r->add(reading_);
#endif
}

ModelFile::ModelFile(std::shared_ptr<const Model> model, std::string name)
    : name_(std::move(name)), model_(std::move(model)), asked_(true) {}

ModelFile::~ModelFile() {
#ifdef STACKRUN_MODEL_THREAD
    if (Reader* r = Reader::get(); r && reading_) r->drop(*reading_);
#endif
}

const std::shared_ptr<const Model>& ModelFile::model() const {
    if (asked_) return model_;
    asked_ = true;
    bool mine = true;
#ifdef STACKRUN_MODEL_THREAD
    if (Reader* r = Reader::get()) mine = r->claim(*reading_);
#endif
    if (mine) reading_->read();
    model_ = std::move(reading_->model);
    if (!reading_->warning.empty()) logWarning(name_ + ": " + reading_->warning);
    if (!model_) logError(name_ + ": " + reading_->problem);
    reading_.reset();
    return model_;
}

std::shared_ptr<const Model> importModel(const std::string& fullPath, std::string& problem) {
    std::shared_ptr<const Model> imported = loadGltf(fullPath, problem);
    if (!imported) return nullptr;
    // The reader made the model and hands it out read-only; it is still ours to finish.
    buildClipTracks(*std::const_pointer_cast<Model>(imported));
    return imported;
}

std::shared_ptr<const Model> readModel(const std::string& fullPath, std::string& problem,
                                       std::string& warning) {
    const std::string cooked = cookedPathOf(fullPath);
    bool sourceThere = false, cookedThere = false;
    const std::uint64_t sourceSize = modelFileSize(fullPath, sourceThere);
    if (modelFileSize(cooked, cookedThere); cookedThere) {
        std::string why;
        if (auto m = readCookedModel(cooked, why, sourceThere ? &sourceSize : nullptr)) {
            m->file = fullPath;
            return m;
        }
        if (!sourceThere) {
            problem = why;
            return nullptr;
        }
        warning = why + ": read from the model file instead";
    }
    return importModel(fullPath, problem);
}

void ModelFile::finishReading() {
#ifdef STACKRUN_MODEL_THREAD
    if (Reader* r = Reader::get()) r->finish();
#endif
}

std::shared_ptr<const ModelFile> ModelFile::nextNamed() {
    Named& n = named();
    while (n.next < n.files.size())
        if (auto f = n.files[n.next++].lock()) return f;
    n.files.clear();  // keeps its room: handing out allocates nothing
    n.next = 0;
    return nullptr;
}

std::shared_ptr<const void> loadModelFile(const std::string& fullPath, const std::string& name,
                                          FileRead read, std::string& problem) {
    if (read == FileRead::Whole) {
        auto model = checkModel(fullPath, problem);
        return model ? std::make_shared<ModelFile>(std::move(model), name) : nullptr;
    }
    if (problem = glbHeaderProblem(fullPath); !problem.empty()) {
        // A build that ships only the cooked file still has the model.
        bool cooked = false;
        modelFileSize(cookedPathOf(fullPath), cooked);
        bool source = false;
        modelFileSize(fullPath, source);
        if (!cooked || source) return nullptr;
        problem.clear();
    }
    auto f = std::make_shared<ModelFile>(fullPath, name);
    named().add(f);
    return f;
}

const ModelFile* modelFileOf(const Renderer& r) {
    return static_cast<const ModelFile*>(r.mesh.data.get());
}

const std::shared_ptr<const Model>& modelOf(const Renderer& r) {
    static const std::shared_ptr<const Model> kNone;
    const ModelFile* f = modelFileOf(r);
    return f ? f->model() : kNone;
}

}  // namespace engine
