#pragma once
// Owns the save file: finds or creates it on the first frame, reads it, and rewrites it whole on
// request. Its first-frame step starts the whole start-up chain, so it runs before every other.
#include <string>

#include "engine/data/Reflect.h"
#include "game/data/myData.h"

// The save record from a save file's text; false, with the reason, when it is not one.
bool ParseMyData(const std::string& text, myData& out, std::string& problem);

class myDataFunc : public engine::Component {
    ENGINE_COMPONENT(myDataFunc)
public:
    static constexpr int kExecutionOrder = -1000;
    static constexpr const char* kDefaultFileName = "myData.json";

    engine::EventHook StartIntitialization;
    static inline engine::Ref<myDataFunc> Instance;
    bool deleteFileOnStart = false;
    std::string dataToJson;
    std::string dataFromJson;
    std::string defaultData;
    myData readMyData;
    myData writeMyData;
    std::string fileName = kDefaultFileName;
    std::string filePath;

    void awake() override;
    void start() override;

    void ReadFromJson();
    // The record the first frame will read, read now without touching the file (the level
    // manager reads the level it names ahead while the scene loads); the default record when
    // the file is missing or does not read.
    myData PeekSavedData() const;
    void WriteToJsonWithValues(int mainLevel, int money, int fio, int lims);
    void WriteToJson();

    template <class R>
    static void reflect(R& r) {
        r.field("StartIntitialization", &myDataFunc::StartIntitialization)
            .field("deleteFileOnStart", &myDataFunc::deleteFileOnStart)
            .field("dataToJson", &myDataFunc::dataToJson)
            .field("dataFromJson", &myDataFunc::dataFromJson)
            .field("defaultData", &myDataFunc::defaultData)
            .field("readMyData", &myDataFunc::readMyData)
            .field("writeMyData", &myDataFunc::writeMyData)
            .field("fileName", &myDataFunc::fileName)
            .field("filePath", &myDataFunc::filePath)
            .op("ReadFromJson", &myDataFunc::ReadFromJson)
            .op("WriteToJson", &myDataFunc::WriteToJson);
    }

private:
    std::string SavePath(std::string& refused) const;
    void WriteFile(const std::string& text);
    void SetBrokenFileAside(const std::string& why);
};
