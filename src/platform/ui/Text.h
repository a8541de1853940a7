// Text widget: a label of the interface. Drawing and rich-text layout come with the interface work;
// this holds the text the game writes.
#pragma once

#include <string>

#include "platform/GameObject.h"

namespace engine {

class Text : public Component {
    VI_COMPONENT(Text)
public:
    std::string text;

    void SetText(std::string value) { text = std::move(value); }

    void Reflect(FieldVisitor& v) override {
        Component::Reflect(v);
        v("text", text);
    }
};

}  // namespace engine
