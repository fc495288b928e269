// The background reader of model files, held up on a named pipe that opens only when the test
// says so: a model asked for while the reader has not got to it is read on the game thread and
// counted as a stall, and the renderer is not handed it before it is read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/anim/ModelFile.h"
#include "engine/data/FileAsset.h"

namespace {

// Holds the reader on a pipe until it goes: then a writer opens and closes it, as often as the
// reader opens it, so the reader finds it empty (a broken model) and goes on.
class HeldReader {
public:
    explicit HeldReader(std::string pipe) : pipe_(std::move(pipe)) {
        ::mkfifo(pipe_.c_str(), 0600);
        file_ = std::make_shared<engine::ModelFile>(pipe_, "held.glb");
    }
    ~HeldReader() {
        std::atomic<bool> done{false};
        std::thread writer([&] {
            while (!done) {
                const int fd = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        engine::ModelFile::finishReading();
        done = true;
        writer.join();
        file_.reset();
        std::filesystem::remove(pipe_);
    }

private:
    std::string pipe_;
    std::shared_ptr<engine::ModelFile> file_;
};

}  // namespace

TEST(ModelReader, AModelAskedForBeforeTheReaderGotToItIsReadHereAndCounted) {
    const std::string hero = STACKRUN_SOURCE_DIR "/content/models/hero/hero.glb";
    engine::ModelFile::finishReading();
    while (engine::ModelFile::nextNamed()) {
    }
    engine::ModelFile::takeGameThreadReads();
    const int before = engine::ModelFile::gameThreadReads();
    {
        const HeldReader held((std::filesystem::temp_directory_path() /
                               ("stackrun-held-reader-" + std::to_string(::getpid()) + ".glb"))
                                  .string());
        std::string problem;
        const auto named = std::static_pointer_cast<const engine::ModelFile>(
            engine::loadModelFile(hero, "models/hero/hero.glb", engine::FileRead::Check, problem));
        ASSERT_TRUE(named) << problem;
        EXPECT_FALSE(engine::ModelFile::nextNamed()) << "not read yet: the renderer waits for it";
        ASSERT_TRUE(named->model());
        EXPECT_EQ(engine::ModelFile::gameThreadReads(), before + 1);
        EXPECT_EQ(engine::ModelFile::takeGameThreadReads(),
                  std::vector<std::string>{"models/hero/hero.glb"});
        EXPECT_EQ(engine::ModelFile::nextNamed(), named) << "read now, here";
    }
    std::string problem;
    const auto ahead = std::static_pointer_cast<const engine::ModelFile>(
        engine::loadModelFile(hero, "hero again", engine::FileRead::Check, problem));
    engine::ModelFile::finishReading();
    EXPECT_EQ(engine::ModelFile::nextNamed(), ahead);
    ASSERT_TRUE(ahead && ahead->model());
    EXPECT_EQ(engine::ModelFile::gameThreadReads(), before + 1) << "the reader had it first";
    EXPECT_TRUE(engine::ModelFile::takeGameThreadReads().empty());
}
