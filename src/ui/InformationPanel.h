// The "Informations" tab of the building panel: when the building was built, how long it has stood, and
// live figures chosen by the kind of building (production, input, overload, totals, profit; a transformer's
// load against its capacity), each row refreshed once a second.
#pragma once

#include <glm/glm.hpp>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/GameObject.h"

namespace engine {
class Text;
}  // namespace engine

class HomeButtonInfo;
class PObject_Base;

class InformationPanel : public engine::Component {
    VI_COMPONENT(InformationPanel)
public:
    // Scene fields.
    engine::Ref<engine::Text> buildDateValue, buildDateTitle, totalTimeIngameValue, totalTimeIngameTitle;
    engine::Ref<engine::GameObject> container;    // parent of the figure rows
    engine::Ref<engine::GameObject> rowTemplate;  // an inactive row carrying HomeButtonInfo
    glm::vec4 OutputColor{1.0f}, InputColor{1.0f}, ElectricityColor{1.0f}, ResearchColor{1.0f}, BackgroundColor{1.0f};
    std::string ElectricityIcon, ResearchIcon, MoneyIcon;  // sprite resource paths

    // Label tables: rows Portuguese (0), Spanish (1), English (2).
    using Labels = std::array<std::array<std::string, 2>, 3>;
    Labels commonInfo, producerInfo, transformerInfo;
    std::array<std::string, 3> loadInfo;  // a transformer's load against its capacity
    std::array<std::array<std::string, 1>, 3> electricCentralInfo;

    struct Row {
        engine::Ref<HomeButtonInfo> row;
        std::function<std::string()> text;  // the figure as shown
    };
    // Run-time state.
    engine::Ref<PObject_Base> instance;
    std::vector<Row> updateData;
    float time = 0.0f;

    InformationPanel();

    // Fills the window for a building.
    void Initialize(PObject_Base* instance);
    // Writes every row's present figure.
    void RefreshRows();
    // A transformer's load row: "load / capacity (percent %)", whole numbers; no percent without a capacity.
    static std::string LoadText(float load, float capacity);
    // The labels and figures shown, in row order (scripts and tests).
    std::vector<std::pair<std::string, std::string>> Rows() const;

    void Reflect(engine::FieldVisitor& v) override;
    void Update() override;

private:
    // A row showing a number (whole, money-formatted), or one showing a text.
    void AddRow(glm::vec4 colour, const std::string& icon, const std::string& label, std::function<float()> value);
    void AddTextRow(glm::vec4 colour, const std::string& icon, const std::string& label, std::function<std::string()> text);
};
