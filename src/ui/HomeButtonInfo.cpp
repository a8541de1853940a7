/*
 * Binds the row's scene fields by name and finds the text inside a price display. PriceText takes
 * the display as an argument, so one lookup serves both MoneyWindow and ResearchWindow.
 */
#include "ui/HomeButtonInfo.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

engine::Text* HomeButtonInfo::PriceText(const engine::Ref<engine::GameObject>& display) {
    const engine::GameObject* go = display.Get();
    return go ? go->GetComponentInChildren<engine::Text>(true) : nullptr;
}

void HomeButtonInfo::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("Title", Title);
    v("Description", Description);
    v("Background", Background);
    v("IconBackground", IconBackground);
    v("Icon", Icon);
    v("MoneyWindow", MoneyWindow);
    v("ResearchWindow", ResearchWindow);
    v("buttonType", buttonType);
}
