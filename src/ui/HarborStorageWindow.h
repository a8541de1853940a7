// The harbor's Warehouse tab: the stock of each fuel kind and the containers standing against the
// harbor's room.
#pragma once

#include <string>
#include <vector>

#include "platform/GameObject.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class Porto;
class ShipOrdersWindow;

class HarborStorageWindow : public engine::Component {
    VI_COMPONENT(HarborStorageWindow)
public:
    // Scene fields: one row per fuel kind.
    std::vector<engine::Ref<engine::Text>> rowTitles, rowValues;
    std::vector<engine::Ref<engine::Image>> rowIcons;
    engine::Ref<engine::Text> containerCount;
    engine::Ref<ShipOrdersWindow> ordersWindow;  // the fuels' names and icons

    engine::Ref<Porto> p;

    // The panel opened on the harbor.
    void Initialize(Porto* harbor);
    // The texts as drawn (scripts and tests): the stock of each kind, then the containers.
    std::vector<std::string> Shown() const;

    void Reflect(engine::FieldVisitor& v) override;
    void Update() override;
};
