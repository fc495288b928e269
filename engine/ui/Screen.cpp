#include "engine/ui/Screen.h"

#include <algorithm>
#include <utility>

#include "engine/input/Input.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace {

// Drawing order of a widget: its place among the scene roots and the sibling index of each node
// on the way down (an ancestor comes before its descendants), then its place among its object's
// components. Later is drawn on top.
using DrawOrder = std::pair<std::vector<int>, std::size_t>;

DrawOrder drawOrder(const Widget& w) {
    DrawOrder key;
    const Object& o = w.object();
    const auto& comps = o.components();
    while (key.second < comps.size() && comps[key.second].get() != &w) ++key.second;
    const Node* n = &o.node();
    for (; n->parent(); n = n->parent()) key.first.push_back(n->siblingIndex());
    const auto& roots = o.scene().roots();
    key.first.push_back(
        static_cast<int>(std::find(roots.begin(), roots.end(), &n->object()) - roots.begin()));
    std::reverse(key.first.begin(), key.first.end());
    return key;
}

bool takesTaps(const Widget& w) {
    return w.clickable() && w.isActiveAndEnabled();
}

}  // namespace

void Screen::handleInput(const Input& input) {
    const glm::vec2 at = input.pointerPosition();
    const glm::vec2 screen = input.screenSize();
    if (input.pointerDown()) {
        pressed_ = nullptr;
        DrawOrder best;
        for (Widget* w : widgets_) {
            if (!takesTaps(*w) || !ui::rectOf(*w, screen).contains(at)) continue;
            DrawOrder order = drawOrder(*w);
            if (!pressed_ || best < order) {
                pressed_ = w;
                best = std::move(order);
            }
        }
    }
    if (input.pointerUp() && pressed_) {
        Widget* w = pressed_;
        pressed_ = nullptr;
        // Sliding off before lifting cancels the tap.
        if (takesTaps(*w) && ui::rectOf(*w, screen).contains(at)) w->click();
    }
}

void Screen::add(Widget& w) {
    if (std::find(widgets_.begin(), widgets_.end(), &w) == widgets_.end()) widgets_.push_back(&w);
}

void Screen::remove(Widget& w) {
    widgets_.erase(std::remove(widgets_.begin(), widgets_.end(), &w), widgets_.end());
    if (pressed_ == &w) pressed_ = nullptr;
}

}  // namespace engine
