// Canvas group: fades, disables and lets pointer events through a whole subtree.
//
// Values combine down the tree: alpha multiplies, interactable and blocksRaycasts are AND-ed with the
// groups above, up to a group with ignoreParentGroups (which starts afresh). With blocksRaycasts off,
// pointer events pass through the subtree's graphics to whatever lies behind; with interactable off the
// subtree's selectables do not react (they still block events). Fields are plain and read when used.
#pragma once

#include "platform/GameObject.h"

namespace engine {

class CanvasGroup : public Component {
    VI_COMPONENT(CanvasGroup)
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The combined values for an object (1 / true when no enabled group is above it).
    static float EffectiveAlpha(const GameObject* go);
    static bool AllowsInteraction(const GameObject* go);
    static bool BlocksRaycasts(const GameObject* go);

    void Reflect(FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace engine
