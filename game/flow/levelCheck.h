#pragma once
// The game's rules for authored levels that the file format cannot say, checked by --validate:
// a multiplying or dividing gate needs an amount above 0; finish gates only work past the finish
// line of a shooting range (the only finish that counts the stack they multiply); a level needs a
// finish line and nothing of the track past it; and the trigger volumes of two track objects must
// not overlap (the second would act under the first one's cut lock, or not at all).
// Each fault is one line "<file>: <object path>: <Component>.<field>: <problem>".
#include <string>
#include <vector>

namespace engine {
class Content;
}  // namespace engine

namespace game {

// Every template of the content (templates/**.json) that loads, and the themes' music.
void checkLevels(engine::Content& content, std::vector<std::string>& errors);
// One template by content path ("templates/levels/level1.json"); a template that does not load
// is left to the loader's own errors.
void checkTemplate(engine::Content& content, const std::string& path,
                   std::vector<std::string>& errors);

}  // namespace game
