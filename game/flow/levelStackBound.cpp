#include "game/flow/levelStackBound.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "game/hero/moneyStack.h"
#include "game/track/arkaMain.h"
#include "game/track/gateTrigger.h"

namespace game {
namespace {

constexpr float kSameRow = 0.5f;  // gates this close along the track are one choice
constexpr double kNoMore = 1e9;   // past this the count means nothing more to a pool

struct Gain {
    float z = 0.f;
    const arkaMain* gate = nullptr;  // else a pile
    int pile = 0;
};

void collect(const engine::Node& n, std::vector<Gain>& out, float& finishMult) {
    const engine::Object& o = n.object();
    if (const auto* gate = o.get<gateTrigger>()) finishMult = std::max(finishMult, gate->myMult);
    if (const auto* gate = o.get<arkaMain>(); gate && gate->myRole == arkaMain::Role::increase)
        out.push_back({n.position().z, gate, 0});
    if (const auto* pile = o.get<moneyStack>(); pile && pile->stackCount > 0)
        out.push_back({n.position().z, nullptr, pile->stackCount});
    for (const engine::Node* c : n.children()) collect(*c, out, finishMult);
}

}  // namespace

int largestStack(const engine::Node& level, int start) {
    std::vector<Gain> gains;
    float finishMult = 1.f;  // the finish gates multiply what reaches them
    collect(level, gains, finishMult);
    std::stable_sort(gains.begin(), gains.end(),
                     [](const Gain& a, const Gain& b) { return a.z < b.z; });
    double n = std::max(start, 0);
    for (std::size_t i = 0; i < gains.size();) {
        // One row: every pile in it counts, of its gates only the best.
        std::size_t end = i;
        double best = 0.0, piles = 0.0;
        while (end < gains.size() && gains[end].z - gains[i].z < kSameRow) {
            const Gain& g = gains[end++];
            if (g.gate)
                best = std::max(best, static_cast<double>(g.gate->BanknotCount(
                                          static_cast<int>(std::min(n, kNoMore)))));
            else
                piles += g.pile;
        }
        n = std::min(n + best + piles, kNoMore);
        i = end;
    }
    return static_cast<int>(std::min(std::ceil(n * finishMult), kNoMore));
}

}  // namespace game
