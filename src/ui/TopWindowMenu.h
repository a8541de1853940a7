// The tab row of the building panel: one button per tab (in tab order) plus a title bar that stands
// beside the selected tab's button, showing its title in the tab's colours. Pressing a tab slides the
// strip of tab windows sideways to it in half a second.
#pragma once

#include <glm/glm.hpp>

#include <array>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Routine.h"

namespace engine {
class HorizontalLayoutGroup;
class Image;
class RectTransform;
class Text;
}  // namespace engine

class TopWindowMenu : public engine::Component {
    VI_COMPONENT(TopWindowMenu)
public:
    static constexpr int kTabCount = 9;
    static constexpr float kSwitchPerSecond = 2.0f;  // a switch takes half a second

    struct TabColor {
        glm::vec4 innerColor{1.0f}, outerColor{1.0f}, textColor{1.0f};
        void Reflect(engine::FieldVisitor& v) {
            v("innerColor", innerColor);
            v("outerColor", outerColor);
            v("textColor", textColor);
        }
    };

    // Scene fields.
    engine::Ref<engine::GameObject> titleBar;       // the expanded title beside the selected tab button
    std::vector<engine::Ref<engine::Image>> innerImgs, outerImgs;  // recoloured per tab
    engine::Ref<engine::Text> currentWindowTitle;
    std::vector<TabColor> colors;                   // per tab
    engine::Ref<engine::GameObject> windowContainer;  // the strip of tab windows

    // Run-time state.
    // Tab titles: row 0 Portuguese, 1 Spanish, 2 English; one column per tab.
    std::array<std::array<std::string, kTabCount>, 3> windowTitles;
    int currentWindowIndex = 0;  // position of the shown tab among the visible tabs
    int currentTab = 0;          // its tab index (0 Overview … 8 Informations)
    bool canSwitchWindow = true;

    TopWindowMenu();

    // Shows the tab windows and buttons of the flags and presses the first visible tab.
    void ActivateWindows(const std::vector<bool>& ActiveWindows);
    // Selects the tab at position index among the visible ones, of tab number colorIndex.
    void ButtonPress(int index, int colorIndex);
    engine::Routine SwitchToWindow(int index);
    // The tab buttons (the children but the title bar), in tab order.
    std::vector<engine::GameObject*> TabButtons() const;
    // The tab title in the current language.
    std::string TitleOf(int tab) const;
    // Writes the shown tab's title again (after a change of language).
    void RefreshTitle();

    void Reflect(engine::FieldVisitor& v) override;
};
