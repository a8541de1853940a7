/*
 * Decides which tabs a building panel offers and moves between them. ActivateWindows applies the
 * flags to windows and buttons, binds each shown button to its place among the shown tabs and
 * presses the first. ButtonPress then recolours and moves the title bar, while SwitchToWindow
 * slides the strip over several frames. Two numbers travel together: the position among shown tabs
 * sets how far the strip slides, the tab number picks colours and title. canSwitchWindow is down
 * during a slide and holds off further presses.
 */
#include "ui/TopWindowMenu.h"

#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "settings/Localisation.h"

TopWindowMenu::TopWindowMenu() {
    windowTitles = {{
        {"Visão geral", "Entrada", "Saída", "Encomendas", "Configurações", "Configurações", "Configurações", "Depósito",
         "Informações"},
        {"Visión general", "Entrada", "Salida", "Pedidos", "Ajustes", "Ajustes", "Ajustes", "Almacén", "Informaciones"},
        {"Overview", "Input", "Output", "Orders", "Settings", "Settings", "Settings", "Warehouse", "Informations"},
    }};
}

void TopWindowMenu::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("titleBar", titleBar);
    v("innerImgs", innerImgs);
    v("outerImgs", outerImgs);
    v("currentWindowTitle", currentWindowTitle);
    v("colors", colors);
    v("windowContainer", windowContainer);
}

std::string TopWindowMenu::TitleOf(int tab) const {
    // Any language but Portuguese and Spanish falls to the English row.
    const int row = GameManager::language == Localisation::Portuguese ? 0
                    : GameManager::language == Localisation::Spanish  ? 1
                                                                      : 2;
    if (tab < 0 || tab >= kTabCount) return {};
    return windowTitles[static_cast<size_t>(row)][static_cast<size_t>(tab)];
}

void TopWindowMenu::RefreshTitle() {
    if (engine::Text* title = currentWindowTitle.Get()) title->SetText(TitleOf(currentTab));
}

std::vector<engine::GameObject*> TopWindowMenu::TabButtons() const {
    std::vector<engine::GameObject*> out;
    const engine::GameObject* bar = titleBar.Get();
    // The title bar is a child too and changes its place with each selection, so it is skipped to
    // keep the index in this list equal to the tab number.
    for (int i = 0; i < gameObject()->childObjectCount(); ++i)
        if (engine::GameObject* child = gameObject()->childObject(i); child != bar) out.push_back(child);
    return out;
}

void TopWindowMenu::ActivateWindows(const std::vector<bool>& ActiveWindows) {
    engine::GameObject* strip = windowContainer.Get();
    if (!strip) return;
    // The strip goes back to its first window without a slide, matching the index set to 0 below.
    if (engine::RectTransform* rect = engine::RectTransform::Of(strip))
        rect->SetAnchoredPosition({0.0f, rect->anchoredPosition().y});
    currentWindowIndex = 0;
    const auto windows = static_cast<size_t>(strip->childObjectCount());
    // Surplus flags are tolerated and have no window to act on; surplus windows stop the call
    // before any window or button is changed.
    if (windows < ActiveWindows.size()) {
        engine::Log::Warning("Bool Array length is > than container child's count");
    } else if (windows > ActiveWindows.size()) {
        engine::Log::Error("Bool Array length is < than container child's count, aborting...");
        return;
    }
    for (size_t i = 0; i < windows && i < ActiveWindows.size(); ++i) strip->childObject(static_cast<int>(i))->SetActive(ActiveWindows[i]);

    int position = 0;
    int first = -1;
    const std::vector<engine::GameObject*> tabs = TabButtons();
    for (size_t tab = 0; tab < tabs.size(); ++tab) {
        const bool shown = tab < ActiveWindows.size() && ActiveWindows[tab];
        tabs[tab]->SetActive(shown);
        if (!shown) continue;
        if (auto* button = tabs[tab]->GetComponent<engine::Button>()) {
            // A tab's position depends on the flags, so the old handler has to go. With flags on,
            // off, on, tab 2 is bound to ButtonPress(1, 2).
            button->onClick.clear();
            const int at = position, colour = static_cast<int>(tab);
            button->onClick.push_back([this, at, colour] {
                ButtonPress(at, colour);
                GameManagerClasses::PlayButtonSound();
            });
        }
        if (first < 0) first = static_cast<int>(tab);
        ++position;
    }
    // A slide that ended early because the strip was gone leaves this false, and the press below
    // would then be ignored.
    canSwitchWindow = true;
    if (first >= 0) ButtonPress(0, first);
}

void TopWindowMenu::ButtonPress(int index, int colorIndex) {
    // A press during a slide is dropped whole, title and colours included, so they keep matching
    // the window being slid to.
    if (!canSwitchWindow) return;
    // SwitchToWindow compares its index with currentWindowIndex, so that field is changed only
    // after the routine is started; set earlier, it would look as if the window were already
    // shown.
    StartRoutine(SwitchToWindow(index));
    // Hidden buttons keep their places among the children, so for tab 3 the bar goes to index 4,
    // right after buttons 0 to 3.
    if (engine::GameObject* bar = titleBar.Get()) bar->transform().SetSiblingIndex(colorIndex + 1);
    if (colorIndex >= 0 && static_cast<size_t>(colorIndex) < colors.size()) {
        const TabColor& c = colors[static_cast<size_t>(colorIndex)];
        for (const engine::Ref<engine::Image>& img : innerImgs)
            if (engine::Image* i = img.Get()) i->color = c.innerColor;
        for (const engine::Ref<engine::Image>& img : outerImgs)
            if (engine::Image* i = img.Get()) i->color = c.outerColor;
        if (engine::Text* title = currentWindowTitle.Get()) title->color = c.textColor;
    }
    if (engine::Text* title = currentWindowTitle.Get()) title->SetText(TitleOf(colorIndex));
    if (engine::RectTransform* rect = engine::RectTransform::Of(gameObject())) rect->MarkLayoutDirty();
    currentWindowIndex = index;
    currentTab = colorIndex;
}

engine::Routine TopWindowMenu::SwitchToWindow(int index) {
    canSwitchWindow = false;
    const engine::Ref<engine::GameObject> strip = windowContainer;
    engine::RectTransform* rect = strip ? engine::RectTransform::Of(strip.Get()) : nullptr;
    if (!rect || index == currentWindowIndex) {
        canSwitchWindow = true;
        co_return;
    }
    float width = 0.0f, spacing = 0.0f;
    if (strip->childObjectCount() > 0)
        if (engine::RectTransform* first = engine::RectTransform::Of(strip->childObject(0))) width = first->rect().width;
    if (auto* layout = strip->GetComponent<engine::HorizontalLayoutGroup>()) spacing = layout->spacing;
    // The first window's width stands for all of them. With a width of 600 and a spacing of 20,
    // index 2 gives -1240.
    const float target = -(width + spacing) * static_cast<float>(index);
    float t = 0.0f;
    while (t <= 1.0f) {
        // The strip is looked up again after each wait, as it may be destroyed between frames.
        engine::RectTransform* r = strip ? engine::RectTransform::Of(strip.Get()) : nullptr;
        if (!r) co_return;
        const glm::vec2 p = r->anchoredPosition();
        // Each frame covers the share t of the distance still left, not of the whole. Towards -500
        // from 0, t = 0.1 gives -50 and then t = 0.2 gives -140.
        r->SetAnchoredPosition({p.x + (target - p.x) * t, p.y});
        co_await engine::NextFrame();
        t += kSwitchPerSecond * engine::Time::deltaTime();
    }
    // The loop may end short of the target, so the last step lands on it exactly.
    if (engine::RectTransform* r = strip ? engine::RectTransform::Of(strip.Get()) : nullptr)
        r->SetAnchoredPosition({target, r->anchoredPosition().y});
    canSwitchWindow = true;
}
