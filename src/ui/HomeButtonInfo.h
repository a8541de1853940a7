// One button of the building panel's home tab (and one figure row of the information tab): title,
// description, its pictures and two price displays (money and research), each holding a text.
#pragma once

#include <cstdint>

#include "platform/GameObject.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class HomeButtonInfo : public engine::Component {
    VI_COMPONENT(HomeButtonInfo)
public:
    engine::Ref<engine::Text> Title, Description;
    engine::Ref<engine::Image> Background, IconBackground, Icon;
    engine::Ref<engine::GameObject> MoneyWindow, ResearchWindow;  // price displays
    int32_t buttonType = 0;                                        // its UIHomeWindow::Items

    // The text of a price display (its first text), or null.
    static engine::Text* PriceText(const engine::Ref<engine::GameObject>& display);

    void Reflect(engine::FieldVisitor& v) override;
};
