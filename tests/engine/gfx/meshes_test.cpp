#include "engine/gfx/Meshes.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

using namespace engine::gfx;

namespace {

glm::vec3 corner(const MeshData& m, std::uint16_t i) {
    return m.vertices[i].position;
}

}  // namespace

TEST(GfxMeshes, EveryMeshFillsTheUnitCubeWithUnitNormals) {
    for (int k = 0; k < static_cast<int>(MeshKind::Count); ++k) {
        const MeshData m = makeMesh(static_cast<MeshKind>(k));
        ASSERT_FALSE(m.indices.empty()) << k;
        ASSERT_EQ(m.indices.size() % 3, 0u) << k;
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const auto& v : m.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1.f, 1e-4f) << k;
        }
        for (std::uint16_t i : m.indices) ASSERT_LT(i, m.vertices.size()) << k;
        const auto kind = static_cast<MeshKind>(k);
        const glm::vec3 extent = hi - lo;
        EXPECT_NEAR(extent.x, 1.f, 1e-4f) << k;
        EXPECT_NEAR(extent.y, kind == MeshKind::Plane ? 0.f : 1.f, 1e-4f) << k;
        EXPECT_NEAR(extent.z, kind == MeshKind::Quad ? 0.f : 1.f, 1e-4f) << k;
        EXPECT_NEAR(glm::length(lo + hi), 0.f, 1e-4f) << "centred " << k;
    }
}

TEST(GfxMeshes, TrianglesWindCounterClockwiseSeenFromOutside) {
    // For the closed, convex meshes the triangle's normal points away from the centre; for the
    // flat ones it agrees with the vertex normal (the plane faces up, the quad towards -z).
    for (int k = 0; k < static_cast<int>(MeshKind::Count); ++k) {
        const MeshData m = makeMesh(static_cast<MeshKind>(k));
        int wrong = 0;
        for (std::size_t t = 0; t < m.indices.size(); t += 3) {
            const glm::vec3 a = corner(m, m.indices[t]), b = corner(m, m.indices[t + 1]),
                            c = corner(m, m.indices[t + 2]);
            const glm::vec3 n = glm::cross(b - a, c - a);
            if (glm::length(n) < 1e-6f) continue;  // a pole's sliver
            const glm::vec3 out = m.vertices[m.indices[t]].normal;
            if (glm::dot(n, out) <= 0.f) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "mesh " << k;
    }
}

TEST(GfxMeshes, NamesPickMeshesAndUnknownNamesAreBoxes) {
    EXPECT_EQ(meshKindNamed("cylinder"), MeshKind::Cylinder);
    EXPECT_EQ(meshKindNamed("capsule"), MeshKind::Capsule);
    EXPECT_EQ(meshKindNamed("plane"), MeshKind::Plane);
    EXPECT_EQ(meshKindNamed("quad"), MeshKind::Quad);
    EXPECT_EQ(meshKindNamed("sphere"), MeshKind::Sphere);
    EXPECT_EQ(meshKindNamed("box"), MeshKind::Box);
    EXPECT_EQ(meshKindNamed("teapot"), MeshKind::Box);
}
