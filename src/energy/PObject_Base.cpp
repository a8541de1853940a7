#include "energy/PObject_Base.h"

#include <algorithm>

#include "core/GameManager.h"

void PObject_Base::OnDestroy() {
    const engine::Ref<PObject_Base> self(this);
    std::erase(GameManager::GameBuildings, self);
}
