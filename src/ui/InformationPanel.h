// The "Informations" tab of the building panel: when the building was built, how long it has stood, and
// live figures chosen by the kind of building (production, input, overload, totals, profit), each row
// refreshed once a second as a whole money-formatted number.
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
    std::array<std::array<std::string, 1>, 3> electricCentralInfo;

    struct Row {
        engine::Ref<HomeButtonInfo> row;
        std::function<float()> value;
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
    // The labels and figures shown, in row order (scripts and tests).
    std::vector<std::pair<std::string, std::string>> Rows() const;

    void Reflect(engine::FieldVisitor& v) override;
    void Update() override;

private:
    void AddRow(glm::vec4 colour, const std::string& icon, const std::string& label, std::function<float()> value);
};
