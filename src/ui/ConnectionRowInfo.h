// One row of a connection window: the linked building's icon and name, and the hint to tap it.
#pragma once

#include "platform/GameObject.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class ConnectionRowInfo : public engine::Component {
    VI_COMPONENT(ConnectionRowInfo)
public:
    engine::Ref<engine::Text> Title, Description;
    engine::Ref<engine::Image> Background, Icon;

    void Reflect(engine::FieldVisitor& v) override {
        Component::Reflect(v);
        v("Title", Title);
        v("Description", Description);
        v("Background", Background);
        v("Icon", Icon);
    }
};
