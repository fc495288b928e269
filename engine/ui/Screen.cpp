#include "engine/ui/Screen.h"

#include <algorithm>

namespace engine {

void Screen::handleInput(const Input&) {}
void Screen::add(Widget& w) { widgets_.push_back(&w); }
void Screen::remove(Widget& w) {
    widgets_.erase(std::remove(widgets_.begin(), widgets_.end(), &w), widgets_.end());
    if (pressed_ == &w) pressed_ = nullptr;
}

}  // namespace engine
