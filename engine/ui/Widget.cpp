#include "engine/ui/Widget.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneContext.h"
#include "engine/ui/Screen.h"

namespace engine {

void Widget::awake() {
    screen_ = &screen();
    screen_->add(*this);
}

void Widget::onDestroy() {
    if (screen_) screen_->remove(*this);
    screen_ = nullptr;
}

float Canvas::scaleFactor(glm::vec2 screen) {
    return std::min(screen.x / Screen::kReference.x, screen.y / Screen::kReference.y);
}

glm::vec2 Canvas::sizeFor(glm::vec2 screen) {
    const float s = scaleFactor(screen);
    return s > 0.f ? screen / s : Screen::kReference;
}

glm::vec2 Canvas::size() const {
    return sizeFor(input().screenSize());
}

namespace ui {
namespace {

struct Layout {
    Rect rect;
    glm::vec2 unit{1.f};  // screen pixels per reference pixel of this widget's children
};

const Widget* parentWidget(const Widget& w) {
    for (Node* n = w.node().parent(); n; n = n->parent())
        if (const Widget* p = n->object().get<Widget>()) return p;
    return nullptr;
}

Layout screenLayout(glm::vec2 screen) {
    return {{{0.f, 0.f}, screen}, glm::vec2(Canvas::scaleFactor(screen))};
}

Layout layoutOf(const Widget& w, glm::vec2 screen) {
    if (dynamic_cast<const Canvas*>(&w)) return screenLayout(screen);
    const Widget* up = parentWidget(w);
    const Layout parent = up ? layoutOf(*up, screen) : screenLayout(screen);

    const glm::vec2 psize = parent.rect.size();
    const glm::vec2 aMin = parent.rect.min + w.anchorMin * psize;
    const glm::vec2 aMax = parent.rect.min + w.anchorMax * psize;
    const glm::vec2 size = (aMax - aMin) + w.sizeDelta * parent.unit;
    const glm::vec3& local = w.node().localPosition();
    const glm::vec2 pivotAt = aMin + (aMax - aMin) * w.pivot +
                              (w.anchoredPosition + glm::vec2(local.x, local.y)) * parent.unit;

    const glm::vec2 scale(w.node().localScale().x, w.node().localScale().y);
    const glm::vec2 a = pivotAt + (-w.pivot * size) * scale;
    const glm::vec2 b = pivotAt + ((glm::vec2(1.f) - w.pivot) * size) * scale;
    return {{glm::min(a, b), glm::max(a, b)}, parent.unit * scale};
}

}  // namespace

Rect rectOf(const Widget& w, glm::vec2 screenSize) {
    return layoutOf(w, screenSize).rect;
}
Rect rectOf(const Widget& w) {
    return rectOf(w, input().screenSize());
}

}  // namespace ui
}  // namespace engine
