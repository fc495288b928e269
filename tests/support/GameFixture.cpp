#include "support/GameFixture.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/app/EngineTypes.h"
#include "engine/core/Random.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Widget.h"
#include "game/GameTypes.h"
#include "game/flow/GameSetup.h"
#include "game/flow/levelManager.h"

namespace fs = std::filesystem;

namespace {
std::string freshDataDir() {
    static std::atomic<int> counter{0};
    const fs::path dir =
        fs::temp_directory_path() /
        ("stackrun-game-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir.string();
}
}  // namespace

GameFixture::GameFixture() {
    engine::registerEngineTypes();
    game::registerGameTypes();
    game::clearForcedLevel();
    engine::Random::seed(1);
    // Identities go out as in a fresh process, so equal trigger calls come in the same order
    // whatever the tests before this one made.
    engine::Registry::renumberFree();
    dataDir = freshDataDir();
    content = std::make_unique<engine::Content>(STACKRUN_SOURCE_DIR "/content");
    engine::Content::setCurrent(content.get());
    world = std::make_unique<engine::World>();
    world->storage.setDirectory(dataDir);
    world->input.setScreenSize(kScreen);
}

GameFixture::~GameFixture() {
    world.reset();
    game::clearForcedLevel();
    engine::Content::setCurrent(nullptr);
    content.reset();
    std::error_code ec;
    fs::remove_all(dataDir, ec);
}

void GameFixture::loadMain(int firstFrames) {
    world->scene.setBuilder([this](engine::Scene& scene, const std::string& name) {
        std::vector<std::string> errors;
        if (!content->buildScene(scene, name, errors))
            loadErrors.insert(loadErrors.end(), errors.begin(), errors.end());
    });
    world->scene.load("main");
    for (const auto& e : loadErrors) ADD_FAILURE() << e;
    frames(firstFrames);
}

void GameFixture::frames(int n) {
    for (int i = 0; i < n; ++i) world->frame(frameTime);
}

void GameFixture::seconds(float s) {
    frames(static_cast<int>(s / frameTime + 0.5f));
}

engine::Asset<levelSO> GameFixture::level(const std::string& name) const {
    return content->asset<levelSO>("data/levels/" + name + ".json");
}

engine::Asset<levelProgressionSO> GameFixture::progression() const {
    return content->asset<levelProgressionSO>("data/progression.json");
}

void GameFixture::playDebugLevel(engine::Asset<levelSO> lvl) {
    levelManager& lm = *levelManager::Instance;
    lm.debugMode = true;
    lm._debugLevel = std::move(lvl);
}

void GameFixture::replaceMainLevel(std::size_t index, engine::Asset<levelSO> lvl) {
    levelManager& lm = *levelManager::Instance;
    auto copy = std::make_shared<levelProgressionSO>(*lm._levelProgression);
    copy->allLevelsMain.at(index) = std::move(lvl);
    lm._levelProgression = copy;
}

void GameFixture::press(glm::vec2 px) {
    world->input.press(px);
    frames(1);
}

void GameFixture::move(glm::vec2 px) {
    world->input.move(px);
    frames(1);
}

void GameFixture::release() {
    world->input.release();
    frames(1);
}

void GameFixture::tap(glm::vec2 px) {
    press(px);
    release();
}

void GameFixture::tapStart() {
    tap(kScreen * 0.5f);
}

void GameFixture::key(const std::string& name) {
    world->input.key(name);
    frames(1);
}

engine::Object* GameFixture::find(const std::string& path) const {
    return world->scene.find(path);
}

const engine::Widget* GameFixture::widgetAt(const std::string& path) {
    engine::Object* o = find(path);
    return o ? o->get<engine::Widget>() : nullptr;
}

glm::vec2 GameFixture::widgetCenter(const std::string& path) {
    const engine::Widget* w = widgetAt(path);
    if (!w) {
        ADD_FAILURE() << "no widget at " << path;
        return glm::vec2(-1.f);
    }
    return engine::ui::rectOf(*w, world->input.screenSize()).center();
}

std::string GameFixture::savePath() const {
    return (fs::path(dataDir) / "myData.json").string();
}

bool GameFixture::saveExists() const {
    world->storage.flush();
    return fs::exists(savePath());
}

std::string GameFixture::readSave() const {
    world->storage.flush();
    std::ifstream in(savePath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void GameFixture::writeSave(const std::string& text) const {
    world->storage.flush();  // no save of the game's may land over it
    std::ofstream(savePath(), std::ios::binary | std::ios::trunc) << text;
}

std::vector<std::string> GameFixture::analyticsLines() const {
    world->storage.flush();
    std::vector<std::string> lines;
    std::ifstream in((fs::path(dataDir) / "analytics.jsonl").string());
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}
