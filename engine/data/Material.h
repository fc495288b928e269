#pragma once
// A material as the game sees it: a colour (the "_Color" property), integer properties, shader
// keywords, a render queue and an optional texture. Materials come from the content's material
// library and are shared; a renderer that changes its own look takes a private instance.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/data/Color.h"

namespace engine {

struct Material;
using MaterialRef = std::shared_ptr<Material>;

struct Material {
    static constexpr int kOpaqueQueue = 2000;
    static constexpr int kTransparentQueue = 3000;

    std::string name;
    Color color;
    std::map<std::string, int> ints;
    std::set<std::string> keywords;
    int renderQueue = kOpaqueQueue;
    std::string texture;

    int getInt(const std::string& property, int fallback = 0) const {
        auto it = ints.find(property);
        return it == ints.end() ? fallback : it->second;
    }
    void setInt(const std::string& property, int v) {
        ints[property] = v;
        changed();
    }
    void enableKeyword(const std::string& k) {
        keywords.insert(k);
        changed();
    }
    void disableKeyword(const std::string& k) {
        keywords.erase(k);
        changed();
    }
    bool isKeywordEnabled(const std::string& k) const { return keywords.count(k) != 0; }

    // The renderer reads the properties, keywords and texture once and keeps what it made of them
    // here until the material changes: the setters say so themselves; code that assigns `ints`,
    // `keywords` or `texture` directly calls changed() (a new renderQueue is noticed by itself).
    struct DrawCache {
        std::uint32_t revision = ~0u;
        int queue = 0;
        int texture = -1;  // the renderer's texture index
        std::uint8_t flags = 0, srcBlend = 0, dstBlend = 0;
    };
    void changed() { ++revision_; }
    std::uint32_t revision() const { return revision_; }
    mutable DrawCache drawCache;

    // A private copy named "<name> (Instance)"; null stays null.
    static MaterialRef instance(const MaterialRef& shared) {
        if (!shared) return nullptr;
        auto m = std::make_shared<Material>(*shared);
        m->name += " (Instance)";
        return m;
    }

private:
    std::uint32_t revision_ = 0;
};

}  // namespace engine
