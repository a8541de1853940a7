// Keeps a group of fixed interface texts in the game's language.
#pragma once

#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/ui/Text.h"

class Translations : public engine::Component {
    VI_COMPONENT(Translations)
public:
    // One text widget and its three contents.
    struct Data {
        engine::Ref<engine::Text> text;
        std::string pt;
        std::string en;
        std::string es;

        // Writes the content of the game's language into the widget.
        void UpdateText();
        void Reflect(engine::FieldVisitor& v);
    };

    std::vector<Data> data;
    int current = 10;  // the language last applied

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    // Follows a change of language within a frame.
    void Update() override;

private:
    void Apply();
};
