// The overview window: the money, research and production figures of the whole business, recomputed every
// frame while the window is open, in the player's language, with graphs of their history (OverviewHistory).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/ui/LineGraph.h"
#include "platform/ui/Text.h"
#include "ui/OverviewHistory.h"

class ElectricCentral;

class OverviewPanel : public engine::Component {
    VI_COMPONENT(OverviewPanel)
public:
    // The figures of the panel's rows, as numbers.
    struct Figures {
        std::array<float, 5> money{};       // total profit, island, valley, total spent, profit per second
        std::array<float, 4> research{};    // total researched, spent, per second, progress (%)
        std::array<float, 5> production{};  // solar, wind, steam, nuclear, hydroelectric (per tick)
    };
    // The figures now. island and valley: the maps' centrals (looked up in the building list when null).
    static Figures Compute(const ElectricCentral* island = nullptr, const ElectricCentral* valley = nullptr);
    // The money the game gave: 20000, or 70000 once the game-over continue has been used.
    static float MoneyGranted();

    // Row labels by language: [row][0 English, 1 Portuguese, 2 Spanish].
    static const std::array<std::array<const char*, 3>, 5> translationsMoney;
    static const std::array<std::array<const char*, 3>, 4> translationsResearch;
    static const std::array<std::array<const char*, 3>, 6> translationsBuildings;
    // The label row of a language code: 0 English (and any other), 1 Portuguese, 2 Spanish.
    static int LabelRow(int language);

    // Scene fields.
    std::vector<engine::Ref<engine::Text>> moneyTexts;     // 5 rows
    std::vector<engine::Ref<engine::Text>> researchTexts;  // 4 rows
    std::vector<engine::Ref<engine::Text>> buildingTexts;  // 6 rows
    // One graph each: money, profit per second, research per second, production per kind.
    std::vector<engine::Ref<engine::LineGraph>> graphs;
    // The value at the end of each line: money, profit, research, then the five kinds.
    std::vector<engine::Ref<engine::Text>> graphValues;
    // The graphs' titles and the range buttons' labels, relabelled with the language.
    std::vector<engine::Ref<engine::Text>> graphTitles;  // 4
    engine::Ref<engine::Text> dayRangeLabel, tenDayRangeLabel;
    engine::Ref<engine::GameObject> dayRangeButton, tenDayRangeButton;

    // Run-time state.
    engine::Ref<ElectricCentral> island, valley;
    int lang = 0;
    bool tenDays = false;  // the graphs show the last ten days instead of the last day

    // The colour-blind-safe colour of a series (OverviewHistory::Series).
    static glm::vec4 SeriesColor(size_t series);

    void ShowRange(bool tenDayRange);

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

private:
    static constexpr float kValueLabelHeight = 16.0f;  // canvas units between two value labels
    struct LabelEnd {
        float y = 0.0f;  // normalised height of the line's end
        size_t series = 0;
    };
    void ShowRows(const Figures& f);
    void ShowGraphs();
    void PlaceValueLabels(const OverviewHistory::Ring& ring, std::array<LabelEnd, OverviewHistory::kSeriesCount>& ends,
                          size_t count, const engine::LineGraph* graph);
    static void SetText(const engine::Ref<engine::Text>& text, const std::string& value);
    uint64_t shownVersion_ = ~uint64_t{0};
    bool shownTenDays_ = false;
    int shownLang_ = -1;
};
