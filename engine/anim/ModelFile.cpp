#include "engine/anim/ModelFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

#include "engine/anim/CookedModel.h"
#include "engine/anim/Gltf.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/data/Content.h"
#include "engine/look/Renderer.h"

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define STACKRUN_MODEL_THREAD 1
#include <pthread.h>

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

// Game thread only: the files named, and those the game thread read itself.
int gNamed = 0;
int gGameThreadReads = 0;
std::vector<std::string> gGameThreadReadNames;

#ifdef STACKRUN_MODEL_THREAD
// Trivially destroyed, so it can be asked during the exit. Also set in a forked child (the lab's
// workers), which has no copy of the thread: there every file is read at its first use.
bool gReaderGone = false;

void readerGoneInChild() {
    gReaderGone = true;
}

// The background thread: reads the waiting files in the order they were named. A file the game
// asks for before the thread got to it is read on the game's thread at once rather than behind
// the others; one dropped before it was read is never read.
class Reader {
public:
    static Reader* get() {
        static Reader reader;
        return gReaderGone ? nullptr : &reader;
    }
    Reader() { pthread_atfork(nullptr, nullptr, &readerGoneInChild); }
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
    // done. `late`: it was not read yet when asked for (the caller reads it, or waited).
    bool claim(Reading& r, bool& late) {
        std::unique_lock lock(mutex_);
        late = r.state != State::Done;
        done_.wait(lock, [&r] { return r.state != State::Busy; });
        if (r.state == State::Done) return false;
        r.state = State::Done;
        return true;
    }

    bool isDone(const Reading& r) {
        std::lock_guard lock(mutex_);
        return r.state == State::Done;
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
    if (Reader* r = Reader::get()) {
        bool late = false;
        mine = r->claim(*reading_, late);
        if (late) {
            ++gGameThreadReads;
            gGameThreadReadNames.push_back(name_);
        }
    }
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
    while (n.next < n.files.size()) {
        auto f = n.files[n.next].lock();
        if (!f) {
            ++n.next;
            continue;
        }
#ifdef STACKRUN_MODEL_THREAD
        if (Reader* r = Reader::get(); r && !f->asked_ && !r->isDone(*f->reading_))
            return nullptr;  // the next frame asks again
#endif
        ++n.next;
        return f;
    }
    n.files.clear();  // keeps its room: handing out allocates nothing
    n.next = 0;
    return nullptr;
}

int ModelFile::namedCount() {
    return gNamed;
}

int ModelFile::gameThreadReads() {
    return gGameThreadReads;
}

std::vector<std::string> ModelFile::takeGameThreadReads() {
    std::vector<std::string> names;
    names.swap(gGameThreadReadNames);
    return names;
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
    ++gNamed;
    return f;
}

int readModelsAhead(Content& content, const std::string& path) {
    const auto startsWith = [](std::string_view s, std::string_view start) {
        return s.substr(0, start.size()) == start;
    };
    // The files walked already, of the content walked last: what they reach is named for good
    // (the content keeps every model file it named), so each file is read once.
    static std::weak_ptr<Content> walkedIn;
    static std::set<std::string, std::less<>> seen;
    if (!content.is(walkedIn)) {
        walkedIn = content.weak();
        seen.clear();
    }
    const int before = gNamed;
    if (!seen.insert(path).second) return 0;
    std::vector<std::string> files{path};
    std::vector<const Json*> values;
    while (!files.empty()) {
        const std::string file = std::move(files.back());
        files.pop_back();
        Json j;
        std::string problem;
        if (!content.readJson(file, j, problem)) continue;
        // Every string of the file that names a model or another template or data asset: a
        // field, an override or a placement, whatever reads it.
        values.assign(1, &j);
        while (!values.empty()) {
            const Json& v = *values.back();
            values.pop_back();
            if (v.is_structured()) {
                for (const Json& item : v) values.push_back(&item);
                continue;
            }
            if (!v.is_string()) continue;
            const std::string& s = v.get_ref<const std::string&>();
            const bool model = hasExtension(s, ".glb");
            const bool named =
                hasExtension(s, ".json") && (startsWith(s, "templates/") || startsWith(s, "data/"));
            if ((!model && !named) || !seen.insert(s).second) continue;
            if (model)
                content.file(s);
            else if (content.fileExists(s))
                files.push_back(s);
        }
    }
    return gNamed - before;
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
