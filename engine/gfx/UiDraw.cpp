#include "engine/gfx/UiDraw.h"

#include <cmath>

#include "engine/gfx/TextDraw.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widgets.h"

namespace engine::gfx {
namespace {

struct Placed {
    ui::Rect rect;
    glm::vec2 pivot{0.f};  // screen pixels
    float angle = 0.f;     // radians, counter-clockwise
    float unit = 1.f;      // screen pixels per reference pixel here
};

const Widget* widgetOf(const Object& o) {
    for (const auto& c : o.components())
        if (isWidgetTag(c->drawTag())) return static_cast<const Widget*>(c.get());
    return nullptr;
}

const Widget* parentWidget(const Widget& w) {
    for (Node* n = w.node().parent(); n; n = n->parent())
        if (const Widget* p = widgetOf(n->object())) return p;
    return nullptr;
}

Placed place(const Widget& w, glm::vec2 screen) {
    Placed p;
    p.rect = ui::rectOf(w, screen);
    p.pivot = p.rect.min + p.rect.size() * w.pivot;
    const glm::vec3 x = w.node().rotation() * glm::vec3(1.f, 0.f, 0.f);
    p.angle = std::atan2(x.y, x.x);
    // Reference pixels scale by the canvas and by every widget node's scale on the way up.
    float unit = Canvas::scaleFactor(screen);
    for (const Widget* c = &w; c && c->drawTag() != DrawTag::Canvas; c = parentWidget(*c))
        unit *= std::abs(c->node().localScale().y);
    p.unit = unit;
    return p;
}

glm::vec2 turned(glm::vec2 v, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

void shape(FlatBatch& out, FlatShape kind, const Placed& p, ui::Rect r, const glm::vec4& color,
           float radius) {
    const glm::vec2 center = p.pivot + turned(r.center() - p.pivot, p.angle);
    out.addShape(kind, center, r.size() * 0.5f, p.angle, color, radius);
}

void addImage(const Image& img, const Placed& p, FlatBatch& out) {
    const glm::vec4 c = img.color.vec4();
    if (c.a <= 0.f || p.rect.size().x <= 0.f || p.rect.size().y <= 0.f) return;
    const FlatShape kind = shapeForSprite(img.sprite);
    float radius = 28.f * p.unit;
    if (img.sprite == "pill") radius = 1e6f;
    if (img.sprite == "button") {
        ui::Rect shadow = p.rect;
        shadow.min.y -= 10.f * p.unit;
        shadow.max.y -= 10.f * p.unit;
        shape(out, FlatShape::Rounded, p, shadow, glm::vec4(0.f, 0.f, 0.f, 0.22f * c.a), radius);
    }
    shape(out, kind, p, p.rect, c, radius);
}

void addFill(const FillImage& f, const Placed& p, FlatBatch& out) {
    const float fill = std::clamp(f.fillAmount, 0.f, 1.f);
    if (fill <= 0.f || f.color.a <= 0.f) return;
    ui::Rect r = p.rect;
    r.max.x = r.min.x + r.size().x * fill;
    shape(out, FlatShape::Rounded, p, r, f.color.vec4(), 1e6f);
}

// A check box at the right end of the toggle's rectangle, clear of a centred label.
ui::Rect checkBoxIn(const ui::Rect& r) {
    const float side = std::min(r.size().x, r.size().y) * 0.62f;
    const float margin = (r.size().y - side) * 0.5f;
    const glm::vec2 c(std::max(r.max.x - margin - side * 0.5f, r.center().x), r.center().y);
    return {c - glm::vec2(side * 0.5f), c + glm::vec2(side * 0.5f)};
}

void addToggle(const Toggle& t, const Placed& p, FlatBatch& out) {
    const ui::Rect box = checkBoxIn(p.rect);
    const float side = box.size().x;
    const glm::vec2 c = box.center();
    shape(out, FlatShape::Rounded, p, box, glm::vec4(1.f, 1.f, 1.f, 0.95f), side * 0.22f);
    if (!t.isOn) return;
    const ui::Rect mark{c - glm::vec2(side * 0.3f), c + glm::vec2(side * 0.3f)};
    shape(out, FlatShape::Rounded, p, mark, glm::vec4(0.2f, 0.75f, 0.3f, 1.f), side * 0.12f);
}

// Lays the label's text out; false when it draws nothing. `origin` is the block's top left.
bool layOutLabel(const TextLabel& t, const Placed& p, Font& font, TextLayout& scratch,
                 glm::vec2& origin, float& h) {
    if (t.text.empty() || t.color.a <= 0.f) return false;
    const float px = t.fontSize * p.unit;
    if (px < 1.f) return false;
    font.layout(t.text, px, p.rect.size().x, scratch);
    const int a = static_cast<int>(t.alignment);
    h = static_cast<float>(a % 3) * 0.5f;              // left, centre, right
    const float v = static_cast<float>(a / 3) * 0.5f;  // upper, middle, lower
    const glm::vec2 block(scratch.width(), scratch.height());
    origin = glm::vec2(p.rect.min.x + (p.rect.size().x - block.x) * h,
                       p.rect.max.y - (p.rect.size().y - block.y) * v);
    return true;
}

void addLabel(const TextLabel& t, const Placed& p, Font& font, TextLayout& scratch,
              FlatBatch& out) {
    glm::vec2 origin;
    float h = 0.f;
    if (!layOutLabel(t, p, font, scratch, origin, h)) return;
    glm::mat4 toScreen(1.f);
    if (std::abs(p.angle) > 1e-4f) {
        const float c = std::cos(p.angle), s = std::sin(p.angle);
        toScreen = glm::mat4(glm::vec4(c, s, 0, 0), glm::vec4(-s, c, 0, 0), glm::vec4(0, 0, 1, 0),
                             glm::vec4(p.pivot - glm::vec2(c * p.pivot.x - s * p.pivot.y,
                                                           s * p.pivot.x + c * p.pivot.y),
                                       0, 1));
    }
    emitText(out, scratch, h, toScreen, origin, t.color.vec4());
}

}  // namespace

ui::Rect textRectOf(const TextLabel& t, glm::vec2 screen, Font& font, TextLayout& scratch) {
    glm::vec2 origin;
    float h = 0.f;
    if (!layOutLabel(t, place(t, screen), font, scratch, origin, h)) return {};
    return {{origin.x, origin.y - scratch.height()}, {origin.x + scratch.width(), origin.y}};
}

ui::Rect toggleBoxOf(const Toggle& t, glm::vec2 screen) {
    return checkBoxIn(ui::rectOf(t, screen));
}

FlatShape shapeForSprite(const std::string& sprite) {
    if (sprite == "rounded" || sprite == "panel" || sprite == "button" || sprite == "pill")
        return FlatShape::Rounded;
    if (sprite == "circle") return FlatShape::Ellipse;
    if (sprite == "ring") return FlatShape::Ring;
    if (sprite == "crosshair") return FlatShape::Crosshair;
    if (sprite == "arrow") return FlatShape::Arrow;
    if (sprite == "hand") return FlatShape::Glow;
    return FlatShape::Rect;
}

void addWidget(const Widget& w, glm::vec2 screen, Font& font, TextLayout& scratch, FlatBatch& out) {
    if (!w.enabled()) return;
    switch (w.drawTag()) {
        case DrawTag::Image:
            addImage(static_cast<const Image&>(w), place(w, screen), out);
            break;
        case DrawTag::FillImage:
            addFill(static_cast<const FillImage&>(w), place(w, screen), out);
            break;
        case DrawTag::TextLabel:
            addLabel(static_cast<const TextLabel&>(w), place(w, screen), font, scratch, out);
            break;
        case DrawTag::Toggle:
            addToggle(static_cast<const Toggle&>(w), place(w, screen), out);
            break;
        default:
            break;  // plain widgets, canvases and buttons only lay out
    }
}

}  // namespace engine::gfx
