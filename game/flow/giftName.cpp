#include "game/flow/giftName.h"

#include <cctype>

std::string giftName::Of(const engine::Object* thing) {
    if (!thing) return {};
    if (const giftName* g = thing->get<giftName>(); g && !g->title.empty()) return g->title;
    std::string name = thing->name();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}
