#pragma once
// The screen widgets of a scene, drawn in scene order (parents under their children),
// as flat quads in screen pixels (x right, y up from the bottom-left corner).
//
// Images draw the shape their sprite names: "" a plain rectangle; "rounded", "panel" a rounded
// rectangle; "button" a rounded rectangle with a drop shadow; "pill" fully rounded ends;
// "circle"; "ring"; "crosshair"; "arrow" (pointing up, turned with the node); "hand" a soft
// round touch marker. Any other name draws a plain rectangle. Fill images fill from the left
// with rounded ends; toggles draw a check box at the right end of their rectangle.
#include <glm/glm.hpp>

#include "engine/gfx/FlatBatch.h"
#include "engine/gfx/Font.h"
#include "engine/ui/Widget.h"

namespace engine {
class TextLabel;
class Toggle;
class Widget;
}  // namespace engine

namespace engine::gfx {

FlatShape shapeForSprite(const std::string& sprite);
// The screen rectangle the label's text covers as drawn (empty for a label that draws nothing);
// layout checks compare these rather than the labels' authored boxes.
ui::Rect textRectOf(const TextLabel& t, glm::vec2 screen, Font& font, TextLayout& scratch);
// The screen rectangle of the toggle's check box (unturned), which its label must keep clear of.
ui::Rect toggleBoxOf(const Toggle& t, glm::vec2 screen);
// One widget, met on the renderer's walk of the scene in drawing order.
void addWidget(const Widget& w, glm::vec2 screen, Font& font, TextLayout& scratch, FlatBatch& out);

}  // namespace engine::gfx
