#pragma once
// Tweens and delayed calls, pooled and recycled. A tween targets a scene object and is dropped
// silently once that object is gone ("safe mode"). Start values are read when a tween starts
// playing, after its delay. Game time by default; real time on request. Time counts from
// creation: the tween phase of the frame a tween was made in advances it by 0, and one made by a
// completion callback waits for the next frame. Tweens on the same property all run, in creation
// order, so the one started last wins.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Time.h"
#include "engine/scene/Handle.h"
#include "engine/tween/Ease.h"

namespace engine {

class Object;
class Tweens;

enum class TweenProperty : std::uint8_t {
    None,  // a delayed call
    Position,
    LocalPosition,
    Rotation,       // world, from Euler degrees, the short way
    LocalRotation,  // local, from Euler degrees, the short way
    LocalScale,
    Euler,  // world Euler angles, component by component (no short way)
    LocalEuler,
    Float,  // a plain float owned by the target object
    Path,   // local or world path through waypoints
};

// A reference to a running tween; stale once it completes or is killed.
class TweenRef {
public:
    TweenRef() = default;
    TweenRef& setEase(Ease e);
    TweenRef& setDelay(float seconds);
    TweenRef& setRealTime(bool ignoreTimeScale = true);
    // The callback is built straight into the tween's room.
    template <class F>
    TweenRef& onComplete(F&& f) {
        if (Callback* done = doneCallback()) done->emplace(std::forward<F>(f));
        return *this;
    }
    void kill(bool complete = false);
    bool active() const;
    explicit operator bool() const { return active(); }

private:
    friend class Tweens;
    TweenRef(Tweens* t, std::uint32_t slot, std::uint32_t gen)
        : owner_(t), slot_(slot), gen_(gen) {}
    Callback* doneCallback() const;  // null once the tween is over
    Tweens* owner_ = nullptr;
    std::uint32_t slot_ = 0;
    std::uint32_t gen_ = 0;
};

enum class TweenLog { Quiet, Default, Verbose };

class Tweens {
public:
    Tweens();
    ~Tweens();
    // Library set-up: recycling, safe mode, log level, and capacity reserved up front. Tweens
    // are always pooled and always hold their targets by handle, whatever the first two say; the
    // verbose log reports each growth of the pool. There are no sequences: their count is kept
    // only.
    void setup(bool recycle, bool safeMode, TweenLog log, int tweenCapacity, int sequenceCapacity);
    int capacity() const;
    // Room for `running` tweens and delayed calls at once, made now: until more than that run,
    // starting one allocates nothing. Room made ahead of need is no growth of the capacity: the
    // capacity still doubles (and says so) only when more tweens than it run at once.
    void reserve(std::size_t running);
    // Room for `running` path tweens at once (their points, up to eight each), made now.
    void reservePaths(std::size_t running);
    std::size_t room() const;
    // Tweens and delayed calls running, with those ended since the last pass (their room is
    // given back by the next pass).
    std::size_t slotsInUse() const;

    TweenRef move(Object& target, const glm::vec3& to, float duration);
    TweenRef moveLocal(Object& target, const glm::vec3& to, float duration);
    TweenRef rotate(Object& target, const glm::vec3& eulerTo, float duration);
    TweenRef rotateLocal(Object& target, const glm::vec3& eulerTo, float duration);
    TweenRef scaleLocal(Object& target, const glm::vec3& to, float duration);
    TweenRef euler(Object& target, const glm::vec3& to, float duration);
    TweenRef eulerLocal(Object& target, const glm::vec3& to, float duration);
    // A float the target object owns (a field of one of its components).
    TweenRef value(Object& target, float* value, float to, float duration);
    // Through the waypoints at constant speed along straight segments, the whole traversal
    // eased; starts at the current position.
    TweenRef path(Object& target, const glm::vec3* points, int count, float duration, bool local);
    // A delayed call; with an owner it is dropped once that object is gone.
    TweenRef delayedCall(float delay, Callback cb, bool ignoreTimeScale, Object* owner = nullptr);

    // Kills the tweens of an object and the delayed calls it owns (without completing them).
    int killAll(const Object& target);
    void clear();
    void advance(const Time& t);
    std::size_t activeCount() const;

private:
    friend class TweenRef;
    struct Tween;
    struct TweenExtra;
    struct Impl;
    Tween* at(std::uint32_t slot, std::uint32_t gen);
    TweenRef spawn(TweenProperty p, Object* target, float duration);
    TweenRef spawnVector(TweenProperty p, Object& target, const glm::vec3& to, float duration);
    std::uint64_t creationFrame() const;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
