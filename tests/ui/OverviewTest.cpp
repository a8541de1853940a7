// The overview window: its figures for a small economy on both maps, its labels in each language, and the
// history rings behind its graphs.
#include <gtest/gtest.h>

#include <string>

#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "energy/ElectricCentral.h"
#include "energy/GenericResearch.h"
#include "platform/Settings.h"
#include "support/EnergyTestUtil.h"
#include "support/Scenario.h"
#include "ui/OverviewHistory.h"
#include "ui/OverviewPanel.h"

namespace {

using energytest::Bought;
using energytest::Link;
using GET = GenericEnergyTechnology;
using GM = GameManager;

class OverviewFiguresTest : public energytest::EconomyTest {
protected:
    // The island: a medium solar panel and a wind turbine (one of their two ports linked) into a big
    // transformer and the central. The valley: a wind turbine (one port of two) into a transformer and the
    // valley's central. A research center on the island.
    void SetUp() override {
        EconomyTest::SetUp();
        islandCentral = Bought<ElectricCentral>("ElectricCentral", {0, 0, 0});
        auto* t = Bought<GET>("Transformator_Big", {10, 0, 0});
        solar = Bought<GenericEnergyProducer>("Solar_Medium", {20, 0, 0});
        auto* wind = Bought<GenericEnergyProducer>("Eolic_Medium", {30, 0, 0});
        Link(solar, t);
        Link(wind, t);
        Link(t, islandCentral);
        Bought<GenericResearch>("ResearchCenter_Small", {40, 0, 0});
        Step();
        GM::CurrentMapIndex = 2;
        valleyCentral = Bought<ElectricCentral>("ElectricCentral", {0, 0, 500});
        valleyCentral->builtMapIndex = 2;
        auto* vt = Bought<GET>("Transformator_Big", {10, 0, 500});
        auto* vwind = Bought<GenericEnergyProducer>("Eolic_Medium", {20, 0, 500});
        Link(vwind, vt);
        Link(vt, valleyCentral);
        Step();
        GM::CurrentMapIndex = 1;
    }

    ElectricCentral* islandCentral = nullptr;
    ElectricCentral* valleyCentral = nullptr;
    GenericEnergyProducer* solar = nullptr;
};

TEST_F(OverviewFiguresTest, TheRowsAddUpProfitPerMapSpendingResearchAndProductionPerKind) {
    const float startMoney = GM::Money;
    for (int i = 0; i < 4; ++i) energytest::RunTick();
    // A tick delivers 50 (half of the panel: one port of two) + 150 on the island and 150 on the valley;
    // the first tick's energy reaches the centrals in the same tick (producers hand on at once).
    const OverviewPanel::Figures f = OverviewPanel::Compute();
    EXPECT_FLOAT_EQ(f.money[1], 4 * 200.0f) << "island sales";
    EXPECT_FLOAT_EQ(f.money[2], 4 * 150.0f) << "valley sales";
    EXPECT_FLOAT_EQ(f.money[0], f.money[1] + f.money[2]);
    EXPECT_FLOAT_EQ(f.money[4], 350.0f) << "delivered per tick";
    EXPECT_FLOAT_EQ(f.money[3], 0.0f) << "nothing spent yet: sales are all in the money";
    EXPECT_FLOAT_EQ(GM::Money, startMoney + f.money[0]);
    EXPECT_FLOAT_EQ(f.production[0], 50.0f) << "solar: one port of two in use";
    EXPECT_FLOAT_EQ(f.production[1], 300.0f) << "wind on both maps";
    EXPECT_EQ(f.production[2] + f.production[3] + f.production[4], 0.0f);
    EXPECT_FLOAT_EQ(f.research[2], 11.25f) << "a small research center's points a tick";

    GM::Money -= 1000.0f;  // a purchase
    EXPECT_FLOAT_EQ(OverviewPanel::Compute().money[3], 1000.0f);
    GM::Research = 30.0f;
    GM::totalResearch = 100.0f;
    EXPECT_FLOAT_EQ(OverviewPanel::Compute().research[1], 70.0f);
}

TEST_F(OverviewFiguresTest, ProgressFollowsTheLevelAndTheContinueCountsAsGrantedMoney) {
    const struct {
        int level;
        float progress;
    } levels[] = {{0, 0.0f}, {7, 50.0f}, {14, 100.0f}, {30, 100.0f}};
    for (const auto& c : levels) {
        GM::Level = c.level;
        EXPECT_FLOAT_EQ(OverviewPanel::Compute().research[3], c.progress) << c.level;
    }
    const float spent = OverviewPanel::Compute().money[3];
    // The continue adds 50000 to the money and marks itself used: what was spent stays the same.
    engine::Settings::SetInt("GameOverLife", 0);
    GM::Money += 50000.0f;
    EXPECT_FLOAT_EQ(OverviewPanel::Compute().money[3], spent);
    engine::Settings::SetInt("GameOverLife", 1);
}

TEST(OverviewHistoryTest, TheRingsKeepTheirSizeAndTheLatestSamplesOverALongRun) {
    engine::Engine::Reset();
    for (int i = 0; i < 10'000; ++i) {
        OverviewHistory::Sample s;
        s.time = i;
        s.values[OverviewHistory::Money] = static_cast<float>(i);
        OverviewHistory::Record(s);
    }
    const auto& day = OverviewHistory::Day();
    const auto& ten = OverviewHistory::TenDays();
    ASSERT_EQ(day.size(), OverviewHistory::Ring::kCapacity);
    ASSERT_EQ(ten.size(), OverviewHistory::Ring::kCapacity);
    EXPECT_EQ(day.Last().time, 9999.0);
    EXPECT_EQ(day.At(0).time, 9999.0 - (OverviewHistory::Ring::kCapacity - 1));
    // A ten-day sample is the mean of its ten ticks, stamped with the last.
    EXPECT_EQ(ten.Last().time, 9999.0);
    EXPECT_FLOAT_EQ(ten.Last().values[OverviewHistory::Money], 9994.5f);
    engine::Engine::Reset();
    EXPECT_EQ(OverviewHistory::Day().size(), 0u);
}

TEST(OverviewHistoryTest, ARateComesToItsAmountOverTheRealSecondsOfTheLastMinute) {
    engine::Engine::Reset();
    EXPECT_EQ(OverviewHistory::PerRealSecond(OverviewHistory::Profit, 60.0), 0.0f) << "no samples";
    OverviewHistory::Sample s;
    s.values[OverviewHistory::Profit] = 100.0f;
    OverviewHistory::Record(s);
    EXPECT_EQ(OverviewHistory::PerRealSecond(OverviewHistory::Profit, 60.0), 0.0f) << "one sample has no span";
    // Ticks of 2 s selling 100 each: 50 a real second. Then ticks of 4 s selling 100: the last minute's
    // samples alone count (the first in the window only opens it).
    for (int i = 1; i <= 40; ++i) {
        s.time = 2.0 * i;
        OverviewHistory::Record(s);
    }
    EXPECT_FLOAT_EQ(OverviewHistory::PerRealSecond(OverviewHistory::Profit, 60.0), 50.0f);
    for (int i = 1; i <= 15; ++i) {
        s.time = 80.0 + 4.0 * i;
        OverviewHistory::Record(s);
    }
    EXPECT_FLOAT_EQ(OverviewHistory::PerRealSecond(OverviewHistory::Profit, 60.0), 25.0f);
    EXPECT_FLOAT_EQ(OverviewHistory::PerRealSecond(OverviewHistory::Profit, 4.0), 25.0f) << "the last tick alone";
    EXPECT_EQ(OverviewHistory::PerRealSecond(OverviewHistory::Research, 60.0), 0.0f) << "another series";
    engine::Engine::Reset();
}

class OverviewWindowTest : public Scenario {};

TEST_F(OverviewWindowTest, TheOpenWindowShowsTheRowsInThePlayersLanguageAndTheStateCarriesThem) {
    ASSERT_TRUE(Boot());
    Run("spawn Transformator_Small");  // 2
    Run("spawn Solar_Small");          // 3
    Run("link 3 2");
    Run("link 2 0");
    Ticks(3);
    Run("press MenuFrame/SafeArea/LeftMenu/Mask/OverviewButton");
    Run("frames 2");
    auto* panel = engine::FindObjectOfType<OverviewPanel>();
    ASSERT_NE(panel, nullptr);
    // Beside the rates a tick, what they come to in a real second: 50 sold a tick of about 1.1 s.
    const float real = OverviewHistory::PerRealSecond(OverviewHistory::Profit, 60.0);
    EXPECT_GT(real, 50.0f / 1.3f);
    EXPECT_LT(real, 50.0f);
    const std::string perSecond = GameManagerClasses::FormatCurrency(real);
    const struct {
        int language;
        const char* profit;
        const char* progress;
        const char* salesGraph;  // the graph of what the centrals sell says so
        std::string rate;        // the profit row with its figure per real second
    } languages[] = {
        {10, "Total profit: 150.00", "Current progress: 0.00%", "Sales per second",
         "Profit per second: 50.00 (" + perSecond + "/s real)"},
        {28, "Lucro total: 150.00", "Progresso atual: 0.00%", "Vendas por segundo",
         "Lucro por segundo: 50.00 (" + perSecond + "/s real)"},
        {34, "Beneficio total: 150.00", "Progreso actual: 0.00%", "Ventas por segundo",
         "Beneficio por segundo: 50.00 (" + perSecond + "/s real)"},
    };
    for (const auto& c : languages) {
        GM::language = c.language;
        Run("frames 1");
        EXPECT_EQ(panel->moneyTexts[0]->text, c.profit);
        EXPECT_EQ(panel->moneyTexts[4]->text, c.rate);
        EXPECT_EQ(panel->researchTexts[3]->text, c.progress);
        ASSERT_GE(panel->graphTitles.size(), 2u);
        EXPECT_EQ(panel->graphTitles[1]->text, c.salesGraph);
    }
    const nlohmann::json overview = State()["overview"];
    EXPECT_EQ(overview["money"][0], 150.0);
    EXPECT_EQ(overview["production"][0], 50.0);
    EXPECT_EQ(overview["samples"]["day"], 3);
    // The money graph has one point a tick.
    ASSERT_FALSE(panel->graphs.empty());
    ASSERT_FALSE(panel->graphs[0]->series().empty());
    EXPECT_EQ(panel->graphs[0]->series()[0].points.size(), 3u);
}

// Sales pay whole money: at a wind speed that makes fractional energy, the total spent stays the same while
// nothing is bought, also across a save and reload, and the total profit is the money the game earned.
TEST_F(OverviewWindowTest, TotalSpentDoesNotGrowWhileNothingIsBoughtAtAnyWindSpeed) {
    for (const char* wind : {"wind 13.7", "wind 27.3", "wind 50"}) {
        SCOPED_TRACE(wind);
        ASSERT_TRUE(Boot());
        Run("spawn Transformator_Small");  // 2
        Run("spawn Eolic_Small");          // 3
        Run("link 3 2");
        Run("link 2 0");
        const nlohmann::json before = State();
        const double spent = before["overview"]["money"][3];
        Run(wind);
        Ticks(60);
        const nlohmann::json s = State();
        EXPECT_EQ(s["overview"]["money"][3], spent);
        EXPECT_GT(s["money"].get<double>(), before["money"].get<double>());
        EXPECT_EQ(s["overview"]["money"][0].get<double>() - before["overview"]["money"][0].get<double>(),
                  s["money"].get<double>() - before["money"].get<double>())
            << "the profit grows by the money earned";
        Run("save");
        engine::Engine::SendApplicationQuit();
        engine::Engine::Reset();
        ASSERT_TRUE(Boot());
        Ticks(30);
        EXPECT_EQ(State()["overview"]["money"][3], spent) << "after a reload";
        engine::Engine::Reset();
    }
}

}  // namespace
