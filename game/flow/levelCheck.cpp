#include "game/flow/levelCheck.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/data/Content.h"
#include "engine/data/Template.h"
#include "engine/physics/Physics.h"
#include "game/finish/finishTrigger.h"
#include "game/flow/levelPrefab.h"
#include "game/flow/soundManager.h"
#include "game/track/arkaMain.h"
#include "game/track/gateTrigger.h"
#include "game/track/stepTrigger.h"
#include "game/track/trackPiece.h"

namespace game {
namespace {

// A track object as the level places it: the component that reacts and its trigger volume.
struct Piece {
    int object = -1;
    const engine::ProtoComponent* component = nullptr;
    engine::Aabb box;
    bool stretch = false;  // a zone along the track that other objects may stand in
    int top = -1;          // the level root's child it belongs to
};

template <class T>
bool is(const engine::ProtoComponent& c) {
    return dynamic_cast<const T*>(c.proto.get()) != nullptr;
}

template <class T>
const T* as(const engine::ProtoComponent& c) {
    return dynamic_cast<const T*>(c.proto.get());
}

// A component the level places along the track: its own volume, apart from the others, or a
// stretch of track (stretch) that other objects may stand in.
bool isTrackPiece(const engine::ProtoComponent& c, bool& stretch) {
    const trackPiece* p = c.proto ? trackPieceOf(c.proto->typeName()) : nullptr;
    stretch = p && p->placed == trackPiece::Placed::zone;
    return p && p->placed != trackPiece::Placed::inside;
}

std::vector<glm::mat4> worldMatrices(const engine::Template& t) {
    std::vector<glm::mat4> world(t.objects.size(), glm::mat4(1.f));
    for (std::size_t i = 0; i < t.objects.size(); ++i) {
        const engine::ProtoObject& o = t.objects[i];
        glm::mat4 local = glm::translate(glm::mat4(1.f), o.position) * glm::mat4_cast(o.rotation) *
                          glm::scale(glm::mat4(1.f), o.scale);
        // Objects come parents first.
        world[i] = o.parent >= 0 ? world[static_cast<std::size_t>(o.parent)] * local : local;
    }
    return world;
}

// The world-aligned bounds of an object's trigger volume; false when it has none.
bool triggerBox(const engine::ProtoObject& o, const glm::mat4& world, engine::Aabb& out) {
    for (const auto& c : o.components) {
        const auto* box = as<engine::BoxCollider>(c);
        if (!box || !box->isTrigger) continue;
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 sign((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                                 (corner & 4) ? 0.5f : -0.5f);
            const glm::vec3 p = glm::vec3(world * glm::vec4(box->center + sign * box->size, 1.f));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        out = {lo, hi};
        return true;
    }
    return false;
}

bool overlap(const engine::Aabb& a, const engine::Aabb& b) {
    constexpr float kTouch = 1e-3f;  // volumes that only touch do not overlap
    return a.min.x < b.max.x - kTouch && b.min.x < a.max.x - kTouch && a.min.y < b.max.y - kTouch &&
           b.min.y < a.max.y - kTouch && a.min.z < b.max.z - kTouch && b.min.z < a.max.z - kTouch;
}

int topOf(const engine::Template& t, int i) {
    while (i >= 0 && t.objects[static_cast<std::size_t>(i)].parent > 0)
        i = t.objects[static_cast<std::size_t>(i)].parent;
    return i;
}

const char* finishName(levelPrefab::FinishType f) {
    switch (f) {
        case levelPrefab::FinishType::shop:
            return "a shop";
        case levelPrefab::FinishType::fps:
            return "a shooting range";
        case levelPrefab::FinishType::branches:
            return "a branch choice";
    }
    return "another";
}

void checkLevel(const engine::Template& t, const levelPrefab& level,
                std::vector<std::string>& errors) {
    const std::vector<glm::mat4> world = worldMatrices(t);
    auto where = [&](int object, const engine::ProtoComponent& c) {
        return fmt::format("{}: {}: {}", t.path, t.objectPath(object), c.type ? c.type->name : "?");
    };

    // The finish line: the nearest finish trigger or ladder start, and the part of the level that
    // is the finish.
    int lineObject = -1;
    engine::Aabb line;
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < t.objects.size(); ++i) {
        const engine::ProtoObject& o = t.objects[i];
        engine::Aabb box;
        if (!triggerBox(o, world[i], box)) continue;
        for (const auto& c : o.components) {
            bool stretch = false;
            // The ladder's first step ends the run as a finish line does.
            const auto* step = as<stepTrigger>(c);
            if (is<finishTrigger>(c) ||
                (step && step->myStepType == stepTrigger::StepType::ladder)) {
                if (lineObject < 0 || box.min.z < line.min.z) {
                    lineObject = static_cast<int>(i);
                    line = box;
                }
            } else if (isTrackPiece(c, stretch)) {
                pieces.push_back(
                    {static_cast<int>(i), &c, box, stretch, topOf(t, static_cast<int>(i))});
            }
        }
    }
    if (lineObject < 0) {
        errors.push_back(
            fmt::format("{}: {}: levelPrefab.myFinishType: the level has no finish line (no "
                        "finishTrigger nor ladder start)",
                        t.path, t.objectPath(0)));
        return;
    }
    const int finishTop = topOf(t, lineObject);
    const bool counts = level.myFinishType == levelPrefab::FinishType::fps;

    for (const Piece& p : pieces) {
        if (p.top == finishTop) continue;  // the finish template's own objects
        const auto& c = *p.component;
        if (is<gateTrigger>(c)) {
            if (!counts)
                errors.push_back(
                    fmt::format("{}.myMult: a finish gate multiplies the stack counted at a "
                                "shooting range's finish line, and this "
                                "level ends in {} finish: the gate would do nothing",
                                where(p.object, c), finishName(level.myFinishType)));
            else if (p.box.max.z <= line.min.z)
                errors.push_back(
                    fmt::format("{}.myMult: a finish gate before the finish line (z {:g} < {:g}) "
                                "multiplies a stack not counted yet",
                                where(p.object, c), p.box.max.z, line.min.z));
            continue;
        }
        if (p.box.min.z >= line.max.z)
            errors.push_back(fmt::format("{}: placed past the finish line at {} (z {:g} > {:g})",
                                         where(p.object, c), t.objectPath(lineObject), p.box.min.z,
                                         line.max.z));
    }

    for (std::size_t b = 0; b < pieces.size(); ++b)
        for (std::size_t a = 0; a < b; ++a) {
            const Piece& pa = pieces[a];
            const Piece& pb = pieces[b];
            if (pa.top == finishTop || pb.top == finishTop) continue;
            // Zones along the track hold other objects; two zones of one kind do not stack.
            if ((pa.stretch || pb.stretch) && pa.component->type != pb.component->type) continue;
            if (!overlap(pa.box, pb.box)) continue;
            errors.push_back(
                fmt::format("{}: its trigger volume overlaps that of {} ({}): {}",
                            where(pb.object, *pb.component), t.objectPath(pa.object),
                            pa.component->type ? pa.component->type->name : "?",
                            pa.stretch ? "zones of one kind do not stack, leaving either ends both"
                                       : "only one of them would act on the stack"));
        }
}

}  // namespace

void checkTemplate(engine::Content& content, const std::string& path,
                   std::vector<std::string>& errors) {
    std::vector<std::string> ignored;  // the loader reports these itself
    const engine::Prefab prefab = content.prefab(path, &ignored);
    const engine::Template* t = prefab.get();
    if (!t || t->failed || t->objects.empty()) return;
    for (std::size_t i = 0; i < t->objects.size(); ++i)
        for (const auto& c : t->objects[i].components) {
            const auto* gate = as<arkaMain>(c);
            if (gate && gate->myType == arkaMain::Type::mult_div && !(gate->influenceAmout > 0.f))
                errors.push_back(
                    fmt::format("{}: {}: arkaMain.influenceAmout: a multiplying or dividing gate "
                                "needs an amount above 0, got {:g}",
                                t->path, t->objectPath(static_cast<int>(i)), gate->influenceAmout));
        }
    for (const auto& c : t->objects.front().components)
        if (const auto* level = as<levelPrefab>(c)) checkLevel(*t, *level, errors);
}

void checkLevels(engine::Content& content, std::vector<std::string>& errors) {
    namespace fs = std::filesystem;
    std::vector<std::string> paths;
    std::error_code ec;
    const fs::path root(content.root());
    for (fs::recursive_directory_iterator it(root / "templates", ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json")
            paths.push_back(fs::relative(it->path(), root).generic_string());
    std::sort(paths.begin(), paths.end());
    for (const auto& p : paths) checkTemplate(content, p, errors);
    checkMusic(content, errors);
}

}  // namespace game
