// Keeps the gfx library non-empty before the renderer lands.
namespace engine::gfx {
int stubAnchor = 0;
}
