#pragma once
// What a scene object looks like, as data for the renderer: a built-in mesh or a model file
// drawn with a material, or a flat sprite with a tint. Switching the component off hides it.
#include <memory>
#include <string>

#include "engine/data/Color.h"
#include "engine/data/FileAsset.h"
#include "engine/data/Material.h"
#include "engine/data/Reflect.h"

namespace engine {

class Renderer : public Component {
    ENGINE_COMPONENT(Renderer)
    static constexpr DrawTag kDrawTag = DrawTag::Mesh;

public:
    FileName mesh{"box"};  // "box", "cylinder", "capsule", "plane", "quad", ... or "models/x.glb"
    MaterialRef
        material;  // shared with every renderer that names the same material; optional for a model

    // Its model file and model: engine::modelFileOf(r), engine::modelOf(r) (engine/anim), as
    // the animation layer reads what the look names, not the other way round.

    // The renderer turns `mesh` into its mesh index the first time it draws it; code that
    // changes the mesh of a live renderer goes through setMesh().
    void setMesh(std::string name) {
        mesh = std::move(name);
        meshIndex = -1;
    }
    mutable int meshIndex = -1;

    // This renderer's private copy of its material, made on first use, so a change of colour or
    // blending does not reach the other users of the shared one.
    Material* ownMaterial();
    // Replaces the material; a later ownMaterial() copies the new one.
    void setMaterial(MaterialRef m);
    // Takes `own` (a copy made ahead, say at the load) as the private copy ownMaterial() returns
    // from now on.
    void adoptMaterial(MaterialRef own);
    bool ownsMaterial() const { return ownsMaterial_; }

    template <class R>
    static void reflect(R& r) {
        r.field("mesh", &Renderer::mesh).field("material", &Renderer::material);
    }

private:
    bool ownsMaterial_ = false;
};

class SpriteRenderer : public Component {
    ENGINE_COMPONENT(SpriteRenderer)
    static constexpr DrawTag kDrawTag = DrawTag::Sprite;

public:
    Color color;
    std::string sprite;  // a ".png" of the content shows that picture; any other name a square
    mutable int pictureIndex = -1;  // the renderer's number for the picture, once drawn

    template <class R>
    static void reflect(R& r) {
        r.field("color", &SpriteRenderer::color).field("sprite", &SpriteRenderer::sprite);
    }
};

}  // namespace engine
