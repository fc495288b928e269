#pragma once
// The built-in meshes, generated in code. Every mesh fits the unit cube around its origin
// (a box of 1, a cylinder and a capsule 1 across and 1 tall along y, a sphere of diameter 1),
// except the plane (1 x 1 in x and z, facing +y) and the quad (1 x 1 in x and y, facing -z,
// towards a camera that looks along +z).
#include <cstdint>
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

namespace engine::gfx {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;  // triangles, counter-clockwise seen from outside
};

enum class MeshKind { Box, Cylinder, Capsule, Sphere, Plane, Quad, Note, Count };

MeshData makeBox();
MeshData makeCylinder(int segments = 24);
MeshData makeCapsule(int segments = 24, int rings = 6);
MeshData makeSphere(int segments = 24, int rings = 12);
MeshData makePlane();
MeshData makeQuad();
// A box for a bundle of banknotes: its top and bottom show the upper three quarters of the
// texture (the printed face), its four sides the lowest quarter (the edges of the stacked notes).
MeshData makeNote();
MeshData makeMesh(MeshKind kind);

// "box", "cube", "cylinder", "capsule", "sphere", "plane", "quad", "note"; an unknown name is a
// box.
MeshKind meshKindNamed(std::string_view name);

}  // namespace engine::gfx
