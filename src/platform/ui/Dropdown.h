// Dropdown: a choice among text options. A click opens a list of the options on top of its canvas
// (objects "Blocker" and "Dropdown List" made as the last children of the root canvas); clicking an
// option ("Dropdown List/Item N") chooses it, clicking outside the list ("Blocker") closes it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Sprites.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace engine {

class Image;

class Dropdown : public Selectable, public IPointerClickHandler {
    VI_COMPONENT(Dropdown)
public:
    struct OptionData {
        std::string text;
        std::string image;  // sprite path, may be empty
        void Reflect(FieldVisitor& v) {
            v("text", text);
            v("image", image);
        }
    };

    std::vector<OptionData> options;
    // Shows the chosen option's text (and image).
    Ref<Text> captionText;
    Ref<Image> captionImage;
    // Look of the generated list: its items lie on listColor (the chosen one lit slightly towards the
    // text colour), so the two colours alone decide how readable the labels are.
    glm::vec4 listColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 itemTextColor{0.1f, 0.1f, 0.1f, 1.0f};
    int itemFontSize = 0;  // 0: the caption's size (or 14)
    std::vector<std::function<void(int)>> onValueChanged;

    int value() const { return value_; }
    // Clamps to the options, refreshes the caption, calls onValueChanged when it changed.
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    void RefreshShownValue();
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();

    void Show();
    void Hide();
    bool IsExpanded() const;

    void OnPointerClick(PointerEventData& e) override;

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int value_ = 0;
    Ref<GameObject> list_;
    Ref<GameObject> blocker_;
};

}  // namespace engine
