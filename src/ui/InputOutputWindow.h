// The "Input" and "Output" tabs of the building panel: the buildings linked to this one's inputs (what
// feeds it) or outputs (what it feeds), one row per used slot in slot order; tapping a row cuts that link
// and its cable; the add button (shown while a slot of the kind is free) starts connection mode.
#pragma once

#include <glm/glm.hpp>

#include <array>
#include <string>
#include <vector>

#include "platform/GameObject.h"

namespace engine {
class Text;
}  // namespace engine

class ConnectionRowInfo;
class GenericEnergyTechnology;
class PObject_Base;

class InputOutputWindow : public engine::Component {
    VI_COMPONENT(InputOutputWindow)
public:
    // Scene fields.
    bool inputWindow = true;  // true: lists what feeds the inputs; false: what the outputs feed
    std::vector<engine::Ref<engine::Text>> texts;  // fixed labels, filled by position from the table
    engine::Ref<engine::Text> hintText;
    engine::Ref<engine::GameObject> rowTemplate;   // an inactive row carrying ConnectionRowInfo and a Button
    engine::Ref<engine::GameObject> Container;
    glm::vec4 mainColor{1.0f};
    engine::Ref<engine::GameObject> addConnectionButton;
    engine::Ref<engine::Text> addConnectionLabel;  // the add button's caption

    // Run-time state.
    int lang = 2;  // 0 Portuguese, 1 Spanish, 2 English
    engine::Ref<GenericEnergyTechnology> baseitem;
    struct Row {
        engine::Ref<ConnectionRowInfo> row;
        engine::Ref<PObject_Base> linked;
        engine::Ref<engine::GameObject> cable;
    };
    std::vector<Row> rows;

    // Label tables, rows Portuguese, Spanish, English.
    using Table = std::array<std::array<std::string, 3>, 3>;
    Table inputTranslations, outputTranslations;
    std::array<std::string, 3> hintTranslations;

    InputOutputWindow();

    // Fills the window for an energy node (null: logs and leaves the window as it was).
    void StartUp(GenericEnergyTechnology* itemBase);
    // Starts connection mode with this window's building, from its input side when inputWindow.
    void AddConnectionButton();
    // Cuts every link listed.
    void DisconnectAll();
    // Removes the row and cuts the link between b0 and b1 that the row shows (its cable).
    void Disconnect(ConnectionRowInfo* row, PObject_Base* b0, PObject_Base* b1);

    void Reflect(engine::FieldVisitor& v) override;
    // Binds the add button to AddConnectionButton.
    void Awake() override;

private:
    void ShowAddButton();
};
