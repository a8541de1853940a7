// Land plots: bought through the land button and a plot's "Unlock" button, as a player does.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "support/Scenario.h"

namespace {

using nlohmann::json;

constexpr const char* kLandButton = "MenuFrame/SafeArea/LeftMenu/Mask/LandButton";

class LandPlotsTest : public Scenario {
protected:
    // The camera high over the start area, so that the first ring of plots has its buttons on screen.
    void Overview() {
        Run("camera 232 222 200 0 -60");
        Run("frames 2");
    }
    json Land() { return State()["land"]; }
    // An unbought plot whose button shows, the cheapest first; null when none does.
    json ShownPlot(const json& land, int skip = -1) {
        json best;
        for (const json& p : land["list"])
            if (p["shown"].get<bool>() && p["index"].get<int>() != skip && (best.is_null() || p["price"] < best["price"])) best = p;
        return best;
    }
    // A plot whose Unlock button is among the widgets a player can operate, wholly on a screen of that
    // size; null when none is.
    json PlotInView(glm::ivec2 size) {
        for (const json& w : json::parse(Run("widgets"))) {
            const std::string path = w["path"];
            const size_t at = path.find("LandPlots/Plot");
            const json& r = w["rect"];
            if (at == std::string::npos || w["text"] != "Unlock") continue;
            if (r[0] >= 0.0 && r[1] >= 0.0 && r[0].get<double>() + r[2].get<double>() <= size.x &&
                r[1].get<double>() + r[3].get<double>() <= size.y)
                return Land()["list"][std::stoul(path.substr(at + 14))];
        }
        return nullptr;
    }
    void TapPlot(const json& plot) {
        Run(fmt::format("tap {:.1f} {:.1f}", plot["screen"][0].get<double>(), plot["screen"][1].get<double>()));
        Run("frames 2");
    }
    // A small panel at spots spread over a plot: the errors of the ones refused ("" for one placed,
    // which is destroyed again).
    std::vector<std::string> SpawnOver(const json& plot) {
        std::vector<std::string> errors;
        for (const float dx : {-18.0f, 0.0f, 18.0f})
            for (const float dz : {-18.0f, 0.0f, 18.0f}) {
                const std::string line = fmt::format("spawn Solar_Small {:.1f} {:.1f}", plot["centre"][0].get<double>() + dx,
                                                     plot["centre"][1].get<double>() + dz);
                const std::string error = console.Try(line);
                if (error.empty()) {
                    Run(fmt::format("destroy {}", State()["buildings"].size() - 1));
                    Run("frames 1");
                }
                errors.push_back(error);
            }
        return errors;
    }
    // Every spot refused, on land because it is not bought (a spot may be in the sea).
    static ::testing::AssertionResult AllRefusedAsUnbought(const std::vector<std::string>& errors) {
        int unbought = 0;
        for (const std::string& e : errors) {
            unbought += e.find("Land not bought yet") != std::string::npos;
            if (e.find("Land not bought yet") == std::string::npos && e.find("On water") == std::string::npos)
                return ::testing::AssertionFailure() << "refused with: " << (e.empty() ? "(placed)" : e);
        }
        if (unbought == 0) return ::testing::AssertionFailure() << "no spot on land";
        return ::testing::AssertionSuccess();
    }
    static bool SomePlaced(const std::vector<std::string>& errors) {
        for (const std::string& e : errors)
            if (e.empty()) return true;
        return false;
    }
    static bool Shown(const json& land, int piece) {
        const json& shown = land["fencesShown"];
        return std::find(shown.begin(), shown.end(), json(piece)) != shown.end();
    }
};

TEST_F(LandPlotsTest, AnUnboughtPlotRefusesBuildingUntilItIsBoughtWithExactlyItsPrice) {
    ASSERT_TRUE(Boot());
    Overview();
    json land = Land();
    EXPECT_FALSE(land["mode"].get<bool>());
    EXPECT_EQ(land["map"], 1);
    for (const json& p : land["list"]) EXPECT_FALSE(p["shown"].get<bool>()) << "no buttons outside the mode";

    Run(fmt::format("press {}", kLandButton));
    Run("frames 2");
    land = Land();
    ASSERT_TRUE(land["mode"].get<bool>());
    const json plot = ShownPlot(land);
    ASSERT_FALSE(plot.is_null()) << land.dump();
    EXPECT_LE(plot["price"].get<int>(), 5000) << "the first plots are early-game money";
    EXPECT_TRUE(AllRefusedAsUnbought(SpawnOver(plot)));

    Run(fmt::format("set money {}", plot["price"].get<int>()));
    TapPlot(plot);
    const json after = State();
    EXPECT_EQ(after["money"], 0.0);
    const json& bought = after["land"]["list"][plot["index"].get<size_t>()];
    EXPECT_TRUE(bought["bought"].get<bool>());
    EXPECT_FALSE(bought["shown"].get<bool>());
    EXPECT_FALSE(after["land"]["mode"].get<bool>()) << "a purchase ends the mode";
    for (const json& p : after["land"]["list"]) EXPECT_FALSE(p["shown"].get<bool>());
    Run("set money 100000");
    const std::vector<std::string> errors = SpawnOver(plot);
    EXPECT_TRUE(SomePlaced(errors));
    for (const std::string& e : errors) EXPECT_EQ(e.find("Land not bought yet"), std::string::npos) << e;
}

// From the close start view the land for sale lies off screen: the land button eases the view out until an
// Unlock button stands wholly on screen, clear of the edges, where a tap buys that plot.
TEST_F(LandPlotsTest, TheLandButtonFramesAPlotForSaleFromTheStartView) {
    for (const glm::ivec2 size : {glm::ivec2(1280, 720), glm::ivec2(360, 640)}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.x, size.y));
        ASSERT_TRUE(Boot());
        engine::Screen::SetSize(size.x, size.y);
        Run("frames 2");
        const double startZoom = State()["camera"]["zoom"].get<double>();
        Run(fmt::format("press {}", kLandButton));
        Run("seconds 1.5");
        EXPECT_GT(State()["camera"]["zoom"].get<double>(), startZoom) << "the view went out";
        const json plot = PlotInView(size);
        ASSERT_FALSE(plot.is_null()) << Run("widgets");
        Run("set money 100000");
        TapPlot(plot);
        EXPECT_TRUE(Land()["list"][plot["index"].get<size_t>()]["bought"].get<bool>());
        engine::Engine::Reset();
    }
}

// Every plot bought through the land button, each time framed from where the last purchase left the view;
// then the button says that all the land is the player's.
TEST_F(LandPlotsTest, OnceEveryPlotIsBoughtTheLandButtonSaysSo) {
    ASSERT_TRUE(Boot());
    Run("set money 10000000");
    const size_t plots = Land()["list"].size();
    for (size_t bought = 0; bought < plots; ++bought) {
        Run(fmt::format("press {}", kLandButton));
        Run("seconds 1.5");
        const json plot = PlotInView({1920, 1080});
        ASSERT_FALSE(plot.is_null()) << "after " << bought << " plots: " << Land().dump();
        TapPlot(plot);
        ASSERT_TRUE(Land()["list"][plot["index"].get<size_t>()]["bought"].get<bool>());
    }
    Run("set language 28");
    Run(fmt::format("press {}", kLandButton));
    Run("frames 2");
    const json shown = State()["notifications"];
    EXPECT_NE(std::find(shown.begin(), shown.end(), json("Toda a terra deste mapa já é sua")), shown.end()) << shown.dump();
}

TEST_F(LandPlotsTest, OneUnitShortShowsTheErrorInTheLanguageAndChangesNothing) {
    const struct {
        int language;
        const char* text;
    } cases[] = {{10, "Not enough money"}, {28, "Dinheiro insuficiente"}, {34, "Dinero insuficiente"}};
    ASSERT_TRUE(Boot());
    Overview();
    Run(fmt::format("press {}", kLandButton));
    Run("frames 2");
    const json plot = ShownPlot(Land());
    ASSERT_FALSE(plot.is_null());
    const int price = plot["price"].get<int>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Run(fmt::format("set language {}", c.language));
        Run(fmt::format("set money {}", price - 1));
        TapPlot(plot);
        const json s = State();
        EXPECT_EQ(s["money"], price - 1.0);
        EXPECT_FALSE(s["land"]["list"][plot["index"].get<size_t>()]["bought"].get<bool>());
        EXPECT_TRUE(s["land"]["mode"].get<bool>()) << "the mode stays on for another try";
        const json& shown = s["notifications"];
        EXPECT_NE(std::find(shown.begin(), shown.end(), json(c.text)), shown.end()) << shown.dump();
        Run("seconds 6");  // the banner goes
    }
    Run("set language 10");
    EXPECT_TRUE(AllRefusedAsUnbought(SpawnOver(plot))) << "still not bought";
}

TEST_F(LandPlotsTest, AFenceBetweenTwoPlotsStaysUntilBothAreBought) {
    ASSERT_TRUE(Boot());
    Overview();
    Run("set money 1000000");
    Run(fmt::format("press {}", kLandButton));
    Run("frames 2");
    json land = Land();
    Run(fmt::format("press {}", kLandButton));  // off again: each purchase below turns it on
    // Two plots on screen with a piece in common.
    json first, second;
    int shared = -1;
    for (const json& a : land["list"])
        for (const json& b : land["list"]) {
            if (shared != -1 || a["index"] == b["index"] || !a["shown"].get<bool>() || !b["shown"].get<bool>()) continue;
            for (const json& piece : a["fences"])
                if (std::find(b["fences"].begin(), b["fences"].end(), piece) != b["fences"].end()) {
                    first = a, second = b, shared = piece.get<int>();
                    break;
                }
        }
    ASSERT_NE(shared, -1);
    ASSERT_TRUE(Shown(land, shared));
    for (const json& plot : {first, second}) {
        Run(fmt::format("press {}", kLandButton));
        Run("frames 2");
        const json button = Land()["list"][plot["index"].get<size_t>()];
        ASSERT_TRUE(button["shown"].get<bool>()) << button.dump();
        TapPlot(button);
        land = Land();
        ASSERT_TRUE(land["list"][plot["index"].get<size_t>()]["bought"].get<bool>());
        EXPECT_EQ(Shown(land, shared), plot["index"] == first["index"]) << "the shared piece goes with the second plot";
    }
}

TEST_F(LandPlotsTest, BoughtPlotsStayBoughtAfterASaveAndARestart) {
    ASSERT_TRUE(Boot());
    Overview();
    Run("set money 1000000");
    Run(fmt::format("press {}", kLandButton));
    Run("frames 2");
    const json plot = ShownPlot(Land());
    ASSERT_FALSE(plot.is_null());
    TapPlot(plot);
    const json before = Land();
    Run("save");

    engine::Engine::Reset();
    ASSERT_TRUE(Boot());
    Run("frames 2");
    const json after = Land();
    for (const json& p : after["list"]) {
        const size_t i = p["index"].get<size_t>();
        EXPECT_EQ(p["bought"], before["list"][i]["bought"]) << i;
    }
    EXPECT_EQ(after["fencesShown"], before["fencesShown"]);
    Run("set money 100000");
    const std::vector<std::string> errors = SpawnOver(plot);
    EXPECT_TRUE(SomePlaced(errors));
    for (const std::string& e : errors) EXPECT_EQ(e.find("Land not bought yet"), std::string::npos) << e;
}

}  // namespace
