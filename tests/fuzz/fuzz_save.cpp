// The save file's reader on any text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/GameTypes.h"
#include "game/flow/myDataFunc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The static runs registration on the first input only. The record below is made anew each
    // time, so no input sees an earlier one's values.
    static const bool registered = [] {
        game::registerGameTypes();
        return true;
    }();
    (void)registered;
    const std::string text(reinterpret_cast<const char*>(data), size);
    myData record;
    std::string problem;
    ParseMyData(text, record, problem);
    return 0;
}
