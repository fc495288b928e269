#pragma once
// A material as the game sees it: a colour (the "_Color" property), integer properties, shader
// keywords, a render queue and an optional texture. Materials come from the content's material
// library and are shared; a renderer that changes its own look takes a private instance.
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
    void setInt(const std::string& property, int v) { ints[property] = v; }
    void enableKeyword(const std::string& k) { keywords.insert(k); }
    void disableKeyword(const std::string& k) { keywords.erase(k); }
    bool isKeywordEnabled(const std::string& k) const { return keywords.count(k) != 0; }

    // A private copy named "<name> (Instance)"; null stays null.
    static MaterialRef instance(const MaterialRef& shared) {
        if (!shared) return nullptr;
        auto m = std::make_shared<Material>(*shared);
        m->name += " (Instance)";
        return m;
    }
};

}  // namespace engine
