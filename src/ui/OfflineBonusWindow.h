// The panel that offers the offline bonus (persistence/OfflineBonus): how long the buildings kept working,
// the money and research points earned, and the claim button that pays them. It shows whenever a bonus
// waits, from the first frame and again once the save file's record has been read.
#pragma once

#include "platform/GameObject.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class OfflineBonusWindow : public engine::Component {
    VI_COMPONENT(OfflineBonusWindow)
public:
    engine::Ref<engine::GameObject> panel;  // the window shown while a bonus waits
    engine::Ref<engine::Text> messageText;
    engine::Ref<engine::Text> moneyText;
    engine::Ref<engine::Text> researchText;
    engine::Ref<engine::Button> claim;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Refresh();
    int shownRevision_ = -1;
};
