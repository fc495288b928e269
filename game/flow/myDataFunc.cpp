#include "game/flow/myDataFunc.h"

#include <filesystem>
#include <limits>

#include "engine/core/Log.h"
#include "engine/platform/Storage.h"
#include "engine/scene/SceneContext.h"
#include "game/flow/playerManager.h"

// The save record from the file's text: keys the record lacks are ignored, missing keys read as
// 0; anything that is not an object of 32-bit integers is a broken file.
bool ParseMyData(const std::string& text, myData& out, std::string& problem) {
    const engine::Json j = engine::Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) {
        problem = "not a JSON object";
        return false;
    }
    myData rec;
    for (const engine::FieldInfo& f : engine::Types::record<myData>().fields) {
        auto it = j.find(f.name);
        if (it == j.end()) continue;
        if (!it->is_number_integer() || *it < std::numeric_limits<int>::min() ||
            *it > std::numeric_limits<int>::max()) {
            problem = "\"" + f.name + "\" is not a 32-bit integer";
            return false;
        }
        *static_cast<int*>(f.address(&rec)) = it->get<int>();
    }
    out = rec;
    return true;
}

namespace {

std::string ToJson(const myData& rec) {
    return engine::codec::dumpFields(engine::Types::record<myData>(), &rec).dump();
}

}  // namespace

void myDataFunc::awake() {
    Instance = this;
}

// An authored name that leaves the data directory could overwrite, or with deleteFileOnStart
// delete, any file the player owns: the save keeps its usual name (`refused` says why).
std::string myDataFunc::SavePath(std::string& refused) const {
    const engine::Storage& storage = engine::storage();
    if (auto path = storage.pathOf(fileName, &refused)) return std::move(*path);
    return engine::Storage::join(storage.directory(), kDefaultFileName);
}

myData myDataFunc::PeekSavedData() const {
    std::string refused, problem;
    myData rec;
    if (!deleteFileOnStart)
        if (const auto text = engine::storage().read(SavePath(refused), &problem))
            if (ParseMyData(*text, rec, problem)) return rec;
    if (!ParseMyData(defaultData, rec, problem)) rec = myData{};
    return rec;
}

void myDataFunc::start() {
    engine::Storage& storage = engine::storage();
    std::string refused;
    filePath = SavePath(refused);
    if (!refused.empty())
        engine::logError("SAVE FILE NAME REFUSED, USING " + std::string(kDefaultFileName) + ": " +
                         refused);
    if (deleteFileOnStart) storage.remove(filePath);
    std::error_code ec;
    if (storage.exists(filePath)) {
        // read below
    } else if (std::filesystem::exists(std::filesystem::symlink_status(filePath, ec))) {
        // Something else in the file's place (a directory) is left alone: play starts from the
        // default, and each save says that it failed.
        engine::logWarning("SAVE FILE " + filePath +
                           " CANT BE READ (not a file), LEFT AS IT IS, PLAYING FROM DEFAULT DATA");
    } else {
        WriteFile(defaultData);
    }
    ReadFromJson();
    writeMyData = myData{};
    StartIntitialization.invoke();
}

void myDataFunc::ReadFromJson() {
    engine::Storage& storage = engine::storage();
    std::string problem;
    auto text = storage.read(filePath, &problem);
    if (text) {
        myData rec;
        if (ParseMyData(*text, rec, problem)) {
            dataFromJson = std::move(*text);
            readMyData = rec;
            return;
        }
        // A file we read but cannot use must neither stop the start-up nor be overwritten
        // unseen: the player starts from the default values and the old file stays next to
        // the new one.
        SetBrokenFileAside(problem);
    } else if (storage.exists(filePath)) {
        // A file that is there but cannot be read (no permission, a failing disk) may hold
        // good progress: it stays where it is, untouched, and this run plays from the default.
        engine::logWarning("SAVE FILE " + filePath + " CANT BE READ (" + problem +
                           "), LEFT AS IT IS, PLAYING FROM DEFAULT DATA");
    }
    dataFromJson = defaultData;
    readMyData = myData{};
    if (!ParseMyData(defaultData, readMyData, problem))
        engine::logWarning("DEFAULT DATA IS NOT A SAVE RECORD: " + problem);
}

void myDataFunc::WriteToJsonWithValues(int mainLevel, int money, int fio, int lims) {
    writeMyData.mainLevel = mainLevel;
    writeMyData.money = money;
    writeMyData.finishItemsOpen = fio;
    writeMyData.lastItemMoneySpend = lims;
    dataToJson = ToJson(writeMyData);
    WriteFile(dataToJson);
}

void myDataFunc::WriteToJson() {
    if (playerManager* pm = playerManager::Instance.get()) {
        writeMyData.mainLevel = pm->mainLevel;
        writeMyData.money = pm->money;
    }
    dataToJson = ToJson(writeMyData);
    WriteFile(dataToJson);
}

// The file is written off the frame (the next scene load already reads the new text from
// memory). A failed write is reported once, a frame or two later; the storage keeps the text in
// memory, so the next scene load reads this progress and the next save tries the disk again.
void myDataFunc::WriteFile(const std::string& text) {
    engine::storage().replaceLater(filePath, text, [path = filePath](const std::string& error) {
        engine::logError("CANT WRITE SAVE FILE " + path + ": " + error +
                         " (PROGRESS KEPT IN MEMORY)");
    });
}

void myDataFunc::SetBrokenFileAside(const std::string& why) {
    engine::Storage& storage = engine::storage();
    std::string aside = filePath + ".broken";
    for (int n = 1; storage.exists(aside); ++n) aside = filePath + ".broken" + std::to_string(n);
    std::string error;
    if (!storage.rename(filePath, aside, &error)) {
        // Left where it is rather than overwritten with the default text.
        engine::logWarning("SAVE FILE " + filePath + " CANT BE READ (" + why +
                           ") NOR MOVED ASIDE (" + error + "), STARTING FROM DEFAULT DATA");
        return;
    }
    engine::logWarning("SAVE FILE " + filePath + " CANT BE READ (" + why + "), KEPT AS " + aside +
                       ", STARTING FROM DEFAULT DATA");
    WriteFile(defaultData);
}
