#include "engine/tween/Tweens.h"

namespace engine {

struct Tweens::Impl {};

TweenRef& TweenRef::setEase(Ease) { return *this; }
TweenRef& TweenRef::setDelay(float) { return *this; }
TweenRef& TweenRef::setRealTime(bool) { return *this; }
TweenRef& TweenRef::onComplete(Callback) { return *this; }
void TweenRef::kill(bool) {}
bool TweenRef::active() const { return false; }

Tweens::Tweens() : impl_(new Impl) {}
Tweens::~Tweens() { delete impl_; }
void Tweens::setup(bool, bool, TweenLog, int, int) {}
int Tweens::capacity() const { return 0; }
TweenRef Tweens::move(Object&, const glm::vec3&, float) { return {}; }
TweenRef Tweens::moveLocal(Object&, const glm::vec3&, float) { return {}; }
TweenRef Tweens::rotate(Object&, const glm::vec3&, float) { return {}; }
TweenRef Tweens::rotateLocal(Object&, const glm::vec3&, float) { return {}; }
TweenRef Tweens::scaleLocal(Object&, const glm::vec3&, float) { return {}; }
TweenRef Tweens::euler(Object&, const glm::vec3&, float) { return {}; }
TweenRef Tweens::eulerLocal(Object&, const glm::vec3&, float) { return {}; }
TweenRef Tweens::value(Object&, float*, float, float) { return {}; }
TweenRef Tweens::path(Object&, const glm::vec3*, int, float, bool) { return {}; }
TweenRef Tweens::delayedCall(float, Callback, bool, Object*) { return {}; }
int Tweens::killAll(const Object&) { return 0; }
void Tweens::clear() {}
void Tweens::advance(const Time&) {}
std::size_t Tweens::activeCount() const { return 0; }

}  // namespace engine
