/*
 * Fills the tab in two steps: Initialize takes the names and icons from the orders window when the
 * panel opens, and Update then keeps the stock figures and the container count current. The stock
 * is read from Porto's static storage, while the capacity is asked of the harbor that was passed
 * in.
 */
#include "ui/HarborStorageWindow.h"

#include <fmt/format.h>

#include "core/GameManagerClasses.h"
#include "harbor/Porto.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/ShipOrdersWindow.h"

namespace {

// Skips the write when the text hasn't changed, since Update calls this on every frame.
void SetText(const engine::Ref<engine::Text>& ref, const std::string& value) {
    if (engine::Text* t = ref.Get(); t && t->text != value) t->SetText(value);
}

// Gives null for an index past the end, so a scene with fewer rows than fuel kinds is tolerated.
template <class T>
T* At(const std::vector<engine::Ref<T>>& refs, size_t i) {
    return i < refs.size() ? refs[i].Get() : nullptr;
}

}  // namespace

void HarborStorageWindow::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("rowTitles", rowTitles);
    v("rowValues", rowValues);
    v("rowIcons", rowIcons);
    v("containerCount", containerCount);
    v("ordersWindow", ordersWindow);
}

void HarborStorageWindow::Initialize(Porto* harbor) {
    p = harbor;
    const ShipOrdersWindow* orders = ordersWindow.Get();
    for (size_t k = 0; k < Porto::kFuelKinds; ++k) {
        // The fuel kind doubles as the index into shipItems, so the first entries there must
        // follow the order of Porto::storage.
        const ShipOrdersWindow::ShipItem* item = orders && k < orders->shipItems.size() ? &orders->shipItems[k] : nullptr;
        if (!item) continue;
        if (engine::Text* t = At(rowTitles, k)) t->SetText(item->GetName());
        if (engine::Image* i = At(rowIcons, k)) {
            i->SetSprite(item->icon);
            i->color = item->color;
        }
    }
    Update();
}

void HarborStorageWindow::Update() {
    const Porto* harbor = p.Get();
    if (!harbor) return;
    for (size_t k = 0; k < Porto::kFuelKinds; ++k)
        if (k < rowValues.size()) SetText(rowValues[k], GameManagerClasses::FormatCount(Porto::storage[k]));
    SetText(containerCount, fmt::format("{} / {}", Porto::GetCurrentContainerCount(), harbor->GetHarborMaxCapacity()));
}

std::vector<std::string> HarborStorageWindow::Shown() const {
    std::vector<std::string> out;
    for (const engine::Ref<engine::Text>& ref : rowValues) out.push_back(ref.Get() ? ref.Get()->text : std::string());
    out.push_back(containerCount.Get() ? containerCount.Get()->text : std::string());
    return out;
}
