/*
 * Computes the business's money, research and production figures and shows them as translated text
 * rows and four history graphs. Start finds the two maps' centrals and hooks up the range buttons.
 * Each frame Update picks the label column, has Compute walk the building list, and writes the
 * rows. ShowGraphs then redraws the lines from OverviewHistory's rings, but only after a new
 * sample or a change of range. The label tables, the figures and the scene's text lists are
 * matched by index alone, so a change of order in one has to be made in the others.
 */
#include "ui/OverviewPanel.h"

#include <fmt/format.h>

#include <algorithm>
#include <typeinfo>

#include "catalog/SO_Base.h"
#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "energy/ElectricCentral.h"
#include "energy/GenericEnergyProducer.h"
#include "energy/GenericResearch.h"
#include "persistence/OfflineBonus.h"
#include "platform/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "settings/Localisation.h"
#include "ui/OverviewHistory.h"

namespace {

constexpr float kStartingMoney = 20000.0f;
constexpr float kContinueMoney = 50000.0f;
constexpr float kLevels = 14.0f;  // the unlock level at which research is complete

// Okabe–Ito: told apart with every common colour-vision deficiency, and on the dark panel.
constexpr glm::vec4 kSeriesColors[OverviewHistory::kSeriesCount] = {
    {0.94f, 0.89f, 0.26f, 1.0f},  // money: yellow
    {0.34f, 0.71f, 0.91f, 1.0f},  // profit: sky blue
    {0.80f, 0.47f, 0.65f, 1.0f},  // research: reddish purple
    {0.90f, 0.62f, 0.00f, 1.0f},  // solar: orange
    {0.34f, 0.71f, 0.91f, 1.0f},  // wind: sky blue
    {0.84f, 0.37f, 0.00f, 1.0f},  // steam: vermillion
    {0.00f, 0.62f, 0.45f, 1.0f},  // nuclear: bluish green
    {0.00f, 0.45f, 0.70f, 1.0f},  // hydroelectric: blue
};

// The series each graph draws.
struct GraphSeries {
    // A consecutive run of OverviewHistory::Series, so series drawn on one graph must stay
    // neighbours in that enum.
    size_t first, count;
    bool fromZero;  // rates start the scale at 0; money uses its own range
};
// The index is that of the graphs list and of kGraphTitles.
constexpr GraphSeries kGraphs[4] = {
    {OverviewHistory::Money, 1, false},
    {OverviewHistory::Profit, 1, true},
    {OverviewHistory::Research, 1, true},
    {OverviewHistory::Solar, 5, true},
};

constexpr std::array<std::array<const char*, 3>, 4> kGraphTitles = {{
    {"Money", "Dinheiro", "Dinero"},
    {"Sales per second", "Vendas por segundo", "Ventas por segundo"},  // what the centrals sell
    {"Research per second", "Pesquisa por segundo", "Búsqueda por segundo"},
    {"Production per kind", "Produção por tipo", "Producción por tipo"},
}};
// The rates per real second are taken over the last minute of ticks.
constexpr double kRealRateSeconds = 60.0;
// "real" reads the same in English, Portuguese and Spanish ("segundo real").
constexpr std::array<const char*, 3> kPerRealSecond = {"/s real", "/s real", "/s real"};
constexpr std::array<const char*, 3> kDayRange = {"Last day", "Último dia", "Último día"};
constexpr std::array<const char*, 3> kTenDayRange = {"Last 10 days", "Últimos 10 dias", "Últimos 10 días"};

}  // namespace

// Rows follow the order of Figures::money, and columns are what LabelRow returns. The value is
// appended straight to the label, hence the trailing space.
const std::array<std::array<const char*, 3>, 5> OverviewPanel::translationsMoney = {{
    {"Total profit: ", "Lucro total: ", "Beneficio total: "},
    {"Total profit (Island): ", "Lucro total (ilha): ", "Beneficio total (Isla): "},
    {"Total profit (Valley): ", "Lucro total (vale): ", "Beneficio total (Valle): "},
    {"Total spent: ", "Total gasto: ", "Gasto total: "},
    {"Profit per second: ", "Lucro por segundo: ", "Beneficio por segundo: "},
}};
const std::array<std::array<const char*, 3>, 4> OverviewPanel::translationsResearch = {{
    {"Total researched: ", "Total pesquisado: ", "Total buscado: "},
    {"Total spent: ", "Total gasto: ", "Total gastado: "},
    {"Research per second: ", "Pesquisa por segundo: ", "Búsqueda por segundo: "},
    {"Current progress: ", "Progresso atual: ", "Progreso actual: "},
}};
// Row 0 is a heading without a number, so the label of production[i] is row i + 1.
const std::array<std::array<const char*, 3>, 6> OverviewPanel::translationsBuildings = {{
    {"Production per second", "Produção por segundo", "Producción por segundo"},
    {"Solar Panel: ", "Painel solar: ", "Panel solar: "},
    {"Wind Turbine: ", "Turbina eólica: ", "Turbina eólica: "},
    {"Steam Turbine: ", "Turbina a vapor: ", "Turbina de vapor: "},
    {"Nuclear: ", "Nuclear: ", "Nuclear: "},
    {"Hydroelectric: ", "Hidrelétrica: ", "Hidroeléctrica: "},
}};

// Falling back to 0 keeps the result within the three columns of the label tables, which are
// indexed without a check.
int OverviewPanel::LabelRow(int language) {
    if (language == Localisation::Portuguese) return 1;
    if (language == Localisation::Spanish) return 2;
    return 0;
}

// An index past the last series gives white instead of reading beyond the table.
glm::vec4 OverviewPanel::SeriesColor(size_t series) {
    return series < OverviewHistory::kSeriesCount ? kSeriesColors[series] : glm::vec4(1.0f);
}

float OverviewPanel::MoneyGranted() {
    // The continue adds its money once per game; its flag is 0 once used (missing: not used).
    return engine::Settings::GetInt("GameOverLife", 1) == 0 ? kStartingMoney + kContinueMoney : kStartingMoney;
}

// ---------------------------------------------------------------------------------------------------
// The figures

OverviewPanel::Figures OverviewPanel::Compute(const ElectricCentral* island, const ElectricCentral* valley) {
    using ET = GameManager::EnergyType;
    // Decided before the loop, so that finding one central doesn't end the search for the other.
    // With one central passed in, no search runs and the other counts as 0 sold.
    const bool lookUp = !island && !valley;
    float delivered = 0.0f, researchRate = 0.0f;
    Figures f;
    for (const engine::Ref<PObject_Base>& ref : GameManager::GameBuildings) {
        const PObject_Base* b = ref.Get();
        if (!b) continue;
        if (const auto* producer = dynamic_cast<const GenericEnergyProducer*>(b)) {
            // Its share per port times the ports in use: a producer with one of two ports linked counts half.
            const int linked = producer->GetMaxOutputConnections() - producer->GetAvaliableOutputCount();
            const float amount = producer->GetOutputPerTick() * static_cast<float>(linked);
            delivered += amount;
            // A building whose record is not an SO_Build, or is of another kind, still counts in
            // delivered but in none of the five production rows. Their sum can therefore be below
            // delivered.
            const auto* record = dynamic_cast<const SO_Build*>(b->build);
            switch (record ? record->EnergyType : ET::None) {
                case ET::Solar: f.production[0] += amount; break;
                case ET::Eolic: f.production[1] += amount; break;
                case ET::Steam: f.production[2] += amount; break;
                case ET::Nuclear: f.production[3] += amount; break;
                case ET::WaterWheel: f.production[4] += amount; break;
                default: break;
            }
        } else if (typeid(*b) == typeid(GenericResearch)) {
            // Only the exact type gets here: a class derived from GenericResearch adds nothing to
            // the rate.
            researchRate += static_cast<const GenericResearch*>(b)->capacity;
        } else if (lookUp) {
            if (const auto* central = dynamic_cast<const ElectricCentral*>(b)) {
                // Map index 1 is the island and any other index the valley. The first central
                // found for each is kept.
                if (central->builtMapIndex == 1 && !island) island = central;
                else if (central->builtMapIndex != 1 && !valley) valley = central;
            }
        }
    }
    const float islandSold = island ? island->TotalEnergySold : 0.0f;
    const float valleySold = valley ? valley->TotalEnergySold : 0.0f;
    // Offline money belongs to neither map, so the island and valley rows need not add up to the
    // total.
    const float offline = OfflineBonus::totalOfflineMoney;
    // Spent is not recorded but derived: all that came in, plus the money granted, less what is
    // held. With 5000 and 3000 sold, 2000 earned offline, 20000 granted and 12000 in hand, 18000
    // was spent.
    f.money = {islandSold + valleySold + offline, islandSold, valleySold,
               static_cast<float>(islandSold + valleySold + offline + MoneyGranted() - GameManager::Money), delivered};
    // Research spent is likewise the total less what is held. Progress is the level's share of
    // kLevels: level 7 gives 50 %, and levels above 14 stay at 100 %.
    f.research = {static_cast<float>(GameManager::totalResearch),
                  static_cast<float>(GameManager::totalResearch - GameManager::Research), researchRate,
                  std::clamp(static_cast<float>(GameManager::Level) / kLevels * 100.0f, 0.0f, 100.0f)};
    return f;
}

// ---------------------------------------------------------------------------------------------------
// The component

void OverviewPanel::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    // Only the scene fields are visited. Start fills island and valley, and Update sets lang.
    v("moneyTexts", moneyTexts);
    v("researchTexts", researchTexts);
    v("buildingTexts", buildingTexts);
    v("graphs", graphs);
    v("graphValues", graphValues);
    v("graphTitles", graphTitles);
    v("dayRangeLabel", dayRangeLabel);
    v("tenDayRangeLabel", tenDayRangeLabel);
    v("dayRangeButton", dayRangeButton);
    v("tenDayRangeButton", tenDayRangeButton);
}

// Keeps the centrals found here, so that Compute need not search for them in every frame.
void OverviewPanel::Start() {
    for (const engine::Ref<PObject_Base>& ref : GameManager::GameBuildings) {
        auto* central = dynamic_cast<ElectricCentral*>(ref.Get());
        if (!central) continue;
        if (central->builtMapIndex == 1 && !island) island = central;
        else if (central->builtMapIndex != 1 && !valley) valley = central;
    }
    // The range buttons.
    const engine::Ref<OverviewPanel> self(this);
    // Pairs each button with the range it selects. A button missing from the scene, or without a
    // Button component, is skipped.
    for (auto [button, ten] : {std::pair{dayRangeButton.Get(), false}, std::pair{tenDayRangeButton.Get(), true}})
        if (auto* b = button ? button->GetComponent<engine::Button>() : nullptr)
            b->onClick.push_back([self, ten = ten] {
                // The handler holds a reference, not a bare this, and looks the panel up at the
                // click: if it is gone, the click does nothing.
                if (OverviewPanel* panel = self.Get()) panel->ShowRange(ten);
            });
    // A game whose research total was never kept shows at least what it holds.
    if (GameManager::totalResearch - GameManager::Research < 0.0f) GameManager::totalResearch = GameManager::Research;
}

// Called for every row in every frame, so an unchanged text is left alone. An unset reference is
// ignored.
void OverviewPanel::SetText(const engine::Ref<engine::Text>& ref, const std::string& value) {
    engine::Text* text = ref.Get();
    if (text && text->text != value) text->SetText(value);
}

// Only sets the flag: the next ShowGraphs sees that it differs from shownTenDays_ and redraws.
void OverviewPanel::ShowRange(bool tenDayRange) { tenDays = tenDayRange; }

void OverviewPanel::Update() {
    // Must come first, since both the rows and the graphs use lang as their column.
    lang = LabelRow(GameManager::language);
    ShowRows(Compute(island.Get(), valley.Get()));
    ShowGraphs();
}

void OverviewPanel::ShowRows(const Figures& f) {
    const auto L = static_cast<size_t>(lang);
    // The per-tick rates, and beside them what they come to in a second of real time (the tick is longer
    // than a second, and grows with every building).
    const auto real = [L](OverviewHistory::Series series) {
        return fmt::format(" ({}{})", GameManagerClasses::FormatCurrency(OverviewHistory::PerRealSecond(series, kRealRateSeconds)),
                           kPerRealSecond[L]);
    };
    // Bounded by both lists, so a scene with fewer texts shows just the first rows. Row 4, the
    // per-tick sales rate, also gets its real-time rate in brackets.
    for (size_t i = 0; i < moneyTexts.size() && i < f.money.size(); ++i)
        SetText(moneyTexts[i], translationsMoney[i][L] + GameManagerClasses::FormatCurrency(f.money[i]) +
                                   (i == 4 ? real(OverviewHistory::Profit) : std::string()));
    for (size_t i = 0; i < researchTexts.size() && i < f.research.size(); ++i) {
        const std::string value = i == 3 ? fmt::format("{:.2f}%", f.research[i]) : GameManagerClasses::FormatCurrency(f.research[i]);
        SetText(researchTexts[i], translationsResearch[i][L] + value + (i == 2 ? real(OverviewHistory::Research) : std::string()));
    }
    if (!buildingTexts.empty()) SetText(buildingTexts[0], translationsBuildings[0][L]);
    // Starts at 1 because text 0 is the heading: text 1 shows production[0].
    for (size_t i = 1; i < buildingTexts.size() && i <= f.production.size(); ++i)
        SetText(buildingTexts[i], translationsBuildings[i][L] + GameManagerClasses::FormatCurrency(f.production[i - 1]));
}

void OverviewPanel::ShowGraphs() {
    const auto L = static_cast<size_t>(lang);
    // shownLang_ starts at -1, which no label row equals, so the first call writes the titles too.
    if (lang != shownLang_) {
        for (size_t i = 0; i < graphTitles.size() && i < kGraphTitles.size(); ++i) SetText(graphTitles[i], kGraphTitles[i][L]);
        SetText(dayRangeLabel, kDayRange[L]);
        SetText(tenDayRangeLabel, kTenDayRange[L]);
        shownLang_ = lang;
    }
    // The lines move only when a sample arrives or the range changes.
    if (OverviewHistory::Version() == shownVersion_ && tenDays == shownTenDays_) return;
    shownVersion_ = OverviewHistory::Version();
    shownTenDays_ = tenDays;
    // The chosen range button stands out.
    for (auto [button, on] : {std::pair{dayRangeButton.Get(), !tenDays}, std::pair{tenDayRangeButton.Get(), tenDays}})
        if (button)
            if (auto* image = button->GetComponent<engine::Image>()) image->color.w = on ? 0.35f : 0.08f;

    const OverviewHistory::Ring& ring = tenDays ? OverviewHistory::TenDays() : OverviewHistory::Day();
    // A ring can reach further back than its window: at one second a tick, 300 samples span 299 s,
    // and those more than 288 s older than the newest are skipped below.
    const double window = OverviewHistory::kDaySeconds * (tenDays ? 10.0 : 1.0);
    // Time is measured back from the newest sample, not from now, so the lines stand still between
    // samples. The size check matters because Last() on an empty ring would wrap its index.
    const double end = ring.size() ? ring.Last().time : 0.0;
    std::vector<glm::vec2> points;
    std::array<LabelEnd, OverviewHistory::kSeriesCount> ends{};
    for (size_t g = 0; g < graphs.size() && g < std::size(kGraphs); ++g) {
        engine::LineGraph* graph = graphs[g].Get();
        if (!graph) continue;
        const GraphSeries& gs = kGraphs[g];
        // The samples inside the window, and the scale of the graph.
        size_t first = 0;
        while (first < ring.size() && end - ring.At(first).time > window) ++first;
        // The money graph starts with reversed limits, so its first sample sets both. The rate
        // graphs start at 0, which keeps the zero line in view.
        float lo = gs.fromZero ? 0.0f : 1e30f, hi = gs.fromZero ? 0.0f : -1e30f;
        for (size_t i = first; i < ring.size(); ++i)
            for (size_t s = gs.first; s < gs.first + gs.count; ++s) {
                // All the lines of one graph share this scale, so the five production kinds can be
                // compared by height.
                lo = std::min(lo, ring.At(i).values[s]);
                hi = std::max(hi, ring.At(i).values[s]);
            }
        // The newest sample is always inside the window, so this happens only with an empty ring.
        if (first >= ring.size()) lo = 0.0f, hi = 1.0f;
        // A flat line would make the division below one by zero. Money constant at 20000 gets a
        // top of 22000; after padding the scale is 19840 to 22160 and the line lies at about 0.07.
        if (hi - lo < 1e-6f) hi = lo + std::max(1.0f, std::abs(lo) * 0.1f);
        const float pad = (hi - lo) * 0.08f;
        // Graphs that start at 0 get no padding below, so zero stays on the bottom edge.
        if (!gs.fromZero) lo -= pad;
        hi += pad;
        for (size_t s = 0; s < gs.count; ++s) {
            const size_t series = gs.first + s;
            points.clear();
            for (size_t i = first; i < ring.size(); ++i) {
                const OverviewHistory::Sample& sample = ring.At(i);
                // The newest sample is at x = 1 and one a full window old at x = 0. On the day
                // graph a sample 72 s old lands at 1 - 72/288 = 0.75.
                points.push_back({static_cast<float>(1.0 - (end - sample.time) / window),
                                  (sample.values[series] - lo) / (hi - lo)});
            }
            graph->SetSeries(s, SeriesColor(series), points);
            ends[s] = {points.empty() ? 0.0f : std::clamp(points.back().y, 0.0f, 1.0f), series};
        }
        graph->SetSeriesCount(gs.count);
        PlaceValueLabels(ring, ends, gs.count, graph);
    }
}

// Sorts the first count entries of ends in place, which is why each entry carries its series
// number.
void OverviewPanel::PlaceValueLabels(const OverviewHistory::Ring& ring, std::array<LabelEnd, OverviewHistory::kSeriesCount>& ends,
                                     size_t count, const engine::LineGraph* graph) {
    // Labels of lines that end close together are pushed apart, upward from the lowest.
    const engine::RectTransform* area = engine::RectTransform::Of(graph->gameObject());
    // The floor of 1 keeps the gap finite when the area has no height yet.
    const float height = area ? std::max(area->rect().height, 1.0f) : 100.0f;
    const float gap = kValueLabelHeight / height;
    std::sort(ends.begin(), ends.begin() + static_cast<long>(count), [](const LabelEnd& a, const LabelEnd& b) { return a.y < b.y; });
    // Relies on the ascending sort: each label is compared with the one below after that one has
    // moved. With a gap of 0.08, ends at 0.50, 0.52 and 0.90 become 0.50, 0.58 and 0.90.
    for (size_t i = 1; i < count; ++i) ends[i].y = std::max(ends[i].y, ends[i - 1].y + gap);
    for (size_t i = 0; i < count; ++i) {
        const size_t series = ends[i].series;
        if (series >= graphValues.size()) continue;
        engine::Text* label = graphValues[series].Get();
        if (!label) continue;
        // The raw amount of the newest sample, since y holds only a scaled height that may have
        // been pushed up.
        const float value = ring.size() ? ring.Last().values[series] : 0.0f;
        SetText(graphValues[series], GameManagerClasses::FormatCurrency(value));
        label->color = SeriesColor(series);
        if (engine::RectTransform* rt = engine::RectTransform::Of(label->gameObject()))
            rt->SetAnchors({1.0f, ends[i].y}, {1.0f, ends[i].y});
    }
}
