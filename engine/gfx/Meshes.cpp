#include "engine/gfx/Meshes.h"

#include <glm/gtc/constants.hpp>

namespace engine::gfx {
namespace {

void addQuadFace(MeshData& m, glm::vec3 center, glm::vec3 u, glm::vec3 v, glm::vec3 n) {
    const auto base = static_cast<std::uint16_t>(m.vertices.size());
    m.vertices.push_back({center - u - v, n, {0.f, 0.f}});
    m.vertices.push_back({center + u - v, n, {1.f, 0.f}});
    m.vertices.push_back({center + u + v, n, {1.f, 1.f}});
    m.vertices.push_back({center - u + v, n, {0.f, 1.f}});
    // u x v points along n, so (0, 1, 2) winds counter-clockwise seen from outside.
    for (std::uint16_t i : {0, 1, 2, 0, 2, 3})
        m.indices.push_back(static_cast<std::uint16_t>(base + i));
}

// A surface of revolution around y from a profile of (radius, y, normal radial part, normal y).
struct ProfilePoint {
    float radius, y, nr, ny, v;
};

void addRevolution(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
    const auto base = static_cast<std::uint16_t>(m.vertices.size());
    const int cols = segments + 1;
    for (const ProfilePoint& p : profile) {
        for (int s = 0; s <= segments; ++s) {
            const float a =
                glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
            const float c = std::cos(a), sn = std::sin(a);
            m.vertices.push_back({{p.radius * c, p.y, p.radius * sn},
                                  glm::normalize(glm::vec3(p.nr * c, p.ny, p.nr * sn)),
                                  {static_cast<float>(s) / static_cast<float>(segments), p.v}});
        }
    }
    for (std::size_t r = 0; r + 1 < profile.size(); ++r) {
        for (int s = 0; s < segments; ++s) {
            const auto a = static_cast<std::uint16_t>(base + r * cols + s);
            const auto b = static_cast<std::uint16_t>(a + 1);
            const auto c = static_cast<std::uint16_t>(a + cols);
            const auto d = static_cast<std::uint16_t>(c + 1);
            // The profile climbs in y while the angle turns from +x towards +z.
            for (std::uint16_t i : {a, c, b, b, c, d}) m.indices.push_back(i);
        }
    }
}

void addDisc(MeshData& m, float y, float radius, bool up, int segments) {
    const auto center = static_cast<std::uint16_t>(m.vertices.size());
    const glm::vec3 n(0.f, up ? 1.f : -1.f, 0.f);
    m.vertices.push_back({{0.f, y, 0.f}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        const float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
        const float c = std::cos(a), sn = std::sin(a);
        m.vertices.push_back(
            {{radius * c, y, radius * sn}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * sn}});
    }
    for (int s = 0; s < segments; ++s) {
        const auto a = static_cast<std::uint16_t>(center + 1 + s);
        const auto b = static_cast<std::uint16_t>(a + 1);
        if (up) {
            for (std::uint16_t i : {center, b, a}) m.indices.push_back(i);
        } else {
            for (std::uint16_t i : {center, a, b}) m.indices.push_back(i);
        }
    }
}

void addCap(std::vector<ProfilePoint>& profile, float centerY, float radius, bool top, int rings) {
    for (int r = 0; r <= rings; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rings);
        // Bottom cap from the pole up to the equator, top cap from the equator to the pole.
        const float phi =
            top ? t * glm::half_pi<float>() : -glm::half_pi<float>() + t * glm::half_pi<float>();
        const float nr = std::cos(phi), ny = std::sin(phi);
        profile.push_back({radius * nr, centerY + radius * ny, nr, ny, 0.f});
    }
}

void fillV(std::vector<ProfilePoint>& profile) {
    const float y0 = profile.front().y, y1 = profile.back().y;
    for (auto& p : profile) p.v = (p.y - y0) / (y1 - y0);
}

}  // namespace

MeshData makeBox() {
    MeshData m;
    const float h = 0.5f;
    addQuadFace(m, {h, 0, 0}, {0, 0, -h}, {0, h, 0}, {1, 0, 0});
    addQuadFace(m, {-h, 0, 0}, {0, 0, h}, {0, h, 0}, {-1, 0, 0});
    addQuadFace(m, {0, h, 0}, {h, 0, 0}, {0, 0, -h}, {0, 1, 0});
    addQuadFace(m, {0, -h, 0}, {h, 0, 0}, {0, 0, h}, {0, -1, 0});
    addQuadFace(m, {0, 0, h}, {h, 0, 0}, {0, h, 0}, {0, 0, 1});
    addQuadFace(m, {0, 0, -h}, {-h, 0, 0}, {0, h, 0}, {0, 0, -1});
    return m;
}

MeshData makeCylinder(int segments) {
    MeshData m;
    addRevolution(m, {{0.5f, -0.5f, 1.f, 0.f, 0.f}, {0.5f, 0.5f, 1.f, 0.f, 1.f}}, segments);
    addDisc(m, 0.5f, 0.5f, true, segments);
    addDisc(m, -0.5f, 0.5f, false, segments);
    return m;
}

MeshData makeCapsule(int segments, int rings) {
    MeshData m;
    std::vector<ProfilePoint> profile;
    // Half-spheres of radius 0.25 around a straight part of 0.5 (the usual 1:2 capsule), then
    // stretched to 1 across so the capsule fills the unit cube like the other meshes.
    addCap(profile, -0.25f, 0.25f, false, rings);
    addCap(profile, 0.25f, 0.25f, true, rings);
    for (auto& p : profile) {
        p.radius *= 2.f;
        p.nr *= 0.5f;  // a normal of the stretched surface
    }
    fillV(profile);
    addRevolution(m, profile, segments);
    return m;
}

MeshData makeSphere(int segments, int rings) {
    MeshData m;
    std::vector<ProfilePoint> profile;
    for (int r = 0; r <= rings; ++r) {
        const float phi = -glm::half_pi<float>() +
                          glm::pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
        profile.push_back(
            {0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi), 0.f});
    }
    fillV(profile);
    addRevolution(m, profile, segments);
    return m;
}

MeshData makePlane() {
    MeshData m;
    addQuadFace(m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, -0.5f}, {0, 1, 0});
    return m;
}

MeshData makeQuad() {
    MeshData m;
    addQuadFace(m, {0, 0, 0}, {-0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
    // Texture u runs along +x, as the viewer behind the camera sees it.
    for (auto& v : m.vertices) v.uv.x = 1.f - v.uv.x;
    return m;
}

MeshData makeNote() {
    MeshData m = makeBox();
    for (std::size_t face = 0; face < 6; ++face) {
        const bool flat = face == 2 || face == 3;  // the top and the bottom
        for (std::size_t k = 0; k < 4; ++k) {
            glm::vec2& uv = m.vertices[face * 4 + k].uv;
            uv.y = flat ? 0.25f + 0.75f * uv.y : 0.25f * uv.y;
        }
    }
    return m;
}

MeshData makeMesh(MeshKind kind) {
    switch (kind) {
        case MeshKind::Box:
            return makeBox();
        case MeshKind::Cylinder:
            return makeCylinder();
        case MeshKind::Capsule:
            return makeCapsule();
        case MeshKind::Sphere:
            return makeSphere();
        case MeshKind::Plane:
            return makePlane();
        case MeshKind::Quad:
            return makeQuad();
        case MeshKind::Note:
            return makeNote();
        case MeshKind::Count:
            break;
    }
    return makeBox();
}

MeshKind meshKindNamed(std::string_view name) {
    if (name == "cylinder") return MeshKind::Cylinder;
    if (name == "capsule") return MeshKind::Capsule;
    if (name == "sphere") return MeshKind::Sphere;
    if (name == "plane") return MeshKind::Plane;
    if (name == "quad") return MeshKind::Quad;
    if (name == "note") return MeshKind::Note;
    return MeshKind::Box;
}

}  // namespace engine::gfx
