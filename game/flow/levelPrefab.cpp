#include "game/flow/levelPrefab.h"

void levelPrefab::Init() {
    switch (myFinishType) {
        case FinishType::shop:
            if (_finishShop) _finishShop->Init();
            break;
        case FinishType::fps:
            if (_finishShootingRange) _finishShootingRange->Init();
            break;
        case FinishType::branches:
            if (_branchFinish) _branchFinish->Init();
            break;
    }
}
