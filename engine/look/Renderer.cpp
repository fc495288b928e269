#include "engine/look/Renderer.h"

namespace engine {

Material* Renderer::ownMaterial() {
    if (!ownsMaterial_) {
        material = material ? Material::instance(material) : std::make_shared<Material>();
        ownsMaterial_ = true;
    }
    return material.get();
}

void Renderer::setMaterial(MaterialRef m) {
    material = std::move(m);
    ownsMaterial_ = false;
}

void Renderer::adoptMaterial(MaterialRef own) {
    material = std::move(own);
    ownsMaterial_ = true;
}

}  // namespace engine
