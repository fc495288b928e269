#pragma once
// One banknote of a stack, pile or ladder. Knows its slot and runs its own motions; the stack
// operations only decide where it goes and when it starts. Every tween and delayed call names
// the banknote's object as its owner, so a destroyed banknote drops its pending work.
#include <glm/glm.hpp>

#include "engine/data/Material.h"
#include "engine/data/Reflect.h"
#include "engine/look/Renderer.h"

class banknot : public engine::Component {
    ENGINE_COMPONENT(banknot)
public:
    int myStackNumb = 0;
    engine::Ref<engine::Renderer> myR;  // authored: the model's renderer
    float mt = 0.f;
    glm::vec3 myLocPos{0.f};
    engine::MaterialRef nextMat;
    int nextArrNumb = 0;
    glm::vec3 nextLocPos{0.f};
    bool inMove = false;

    void MakeCurrencyVisualChange(const engine::MaterialRef& _mat, float _delay, float _time);
    void ChangeMat();
    void ChangeMat(const engine::MaterialRef& _mat);
    void StackMultMove(float _del, int _sn);
    void ShiftThisBanknot(int _stackNumb, float _delay);
    void DeleteLikeRange(float _delay);
    void DeleteLikeStack(float _delay);
    void CutBanknot(float _delay);
    void DelayDestroy(float _delay);
    void MoveMeOutAndDestroy();
    void MoveToMyPlace();

    template <class R>
    static void reflect(R& r) {
        r.field("myStackNumb", &banknot::myStackNumb)
            .field("myR", &banknot::myR)
            .field("mt", &banknot::mt)
            .field("myLocPos", &banknot::myLocPos)
            .field("nextArrNumb", &banknot::nextArrNumb)
            .field("nextLocPos", &banknot::nextLocPos)
            .field("inMove", &banknot::inMove)
            .op("ChangeMat", static_cast<void (banknot::*)()>(&banknot::ChangeMat));
    }

private:
    glm::vec3 slot() const;  // (0, myStackNumb × banknotHeight, 0)
    void FlipMove();
    void RiseMove();
    void SlideMove();
    void HopMove();
    void Fall();
};
