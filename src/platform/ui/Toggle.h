// Toggle: an on/off switch, optionally in a group where at most one toggle is on.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace engine {

class Toggle;

// Keeps at most one of its toggles on (exactly one unless allowSwitchOff).
class ToggleGroup : public Component {
    VI_COMPONENT(ToggleGroup)
public:
    bool allowSwitchOff = false;

    // The live toggles of this group, in the order they joined.
    const std::vector<Toggle*>& toggles() const { return toggles_; }
    bool AnyTogglesOn() const;
    void SetAllTogglesOff(bool sendCallback = true);

    void Reflect(FieldVisitor& v) override;
    void OnDestroy() override;

private:
    friend class Toggle;
    void Add(Toggle* t);
    void Remove(Toggle* t);
    void NotifyOn(Toggle* t);
    std::vector<Toggle*> toggles_;
};

class Toggle : public Selectable, public IPointerClickHandler {
    VI_COMPONENT(Toggle)
public:
    // Shown while on (made active / inactive by its object's graphic being enabled).
    Ref<Graphic> graphic;
    Ref<ToggleGroup> group;
    std::vector<std::function<void(bool)>> onValueChanged;

    bool isOn() const { return isOn_; }
    // Sets the state; the group switches the others off; onValueChanged runs when it changed.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void SetGroup(ToggleGroup* g);

    void OnPointerClick(PointerEventData& e) override;

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void UpdateGraphic();
    bool isOn_ = true;
    Ref<ToggleGroup> joined_;
};

}  // namespace engine
