// The first-run tutorial as a new player meets it: the balloons of the main screen at the first start, of
// the first placement and of the first building panel, played through the interface (the blocker takes every
// other tap; a forced button is pressed through its transparent copy).
#include <fmt/format.h>
#include <glm/vec2.hpp>
#include <gtest/gtest.h>

#include <string>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Settings.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/Scenario.h"

namespace {

using nlohmann::json;

constexpr const char* kBuildList = "WindowManager/BuildMenuWindow/Panel/Scroll/Viewport/Content/";
constexpr const char* kCopy = "Tutorial/TempForceButton";

class TutorialTest : public Scenario {
protected:
    json Tutorial() { return State()["tutorial"]; }
    std::string GotIt(int sequence, int balloon) {
        static constexpr const char* kSequences[] = {"MainScreen", "BuildingPanel", "ObjectPanel"};
        return fmt::format("Tutorial/{}/Balloon{}/Button", kSequences[sequence], balloon);
    }
    // Waits for the balloon's button to work, then presses it.
    void Dismiss(int sequence, int balloon) {
        Run("seconds 0.6");
        Run("press " + GotIt(sequence, balloon));
    }
    // The main-screen sequence read through: three balloons, then the build button and the small
    // transformer pressed through their copies: the first placement's sequence follows.
    void MainScreen() {
        Run("frames 1");
        for (int b = 0; b < 3; ++b) Dismiss(0, b);
        EXPECT_EQ(Tutorial()["balloon"], 3);
        Run(fmt::format("press {}", kCopy));
        Run("seconds 1.1");
        EXPECT_EQ(State()["window"], 0) << "the build button pressed through the copy opened the build menu";
        EXPECT_EQ(Tutorial()["balloon"], 4);
        EXPECT_NE(Error(fmt::format("press {}Item_Solar_Small", kBuildList)).find("covered"), std::string::npos)
            << "the first pick is the transformer";
        Run(fmt::format("press {}", kCopy));
        Run("seconds 1.1");
        EXPECT_TRUE(Tutorial()["done"][0].get<bool>());
        EXPECT_EQ(Tutorial()["sequence"], 1);
        EXPECT_EQ(State()["placement"]["record"], "Transformator_Small");
    }
    glm::vec2 Placement() {
        const json p = State()["placement"];
        return {p["screen"][0].get<float>(), p["screen"][1].get<float>()};
    }
    glm::vec2 OnScreen(int building) {
        const json s = State()["buildings"][static_cast<size_t>(building)]["screen"];
        return {s[0].get<float>(), s[1].get<float>()};
    }
    void DragPlacementTo(glm::vec2 to) {
        const glm::vec2 from = Placement();
        Run(fmt::format("drag {:.0f} {:.0f} {:.0f} {:.0f} 0.5", from.x, from.y, to.x, to.y));
    }
    // Reads the first placement balloon and confirms the building at a free spot through the copy.
    void PlaceFirstBuilding(glm::vec2 by) {
        const glm::vec2 from = Placement();
        DragPlacementTo(from + by);
        Dismiss(1, 0);
        Run(fmt::format("press {}", kCopy));
        Run("frames 2");
    }
};

// The first balloon's button does nothing before half a second and goes on after it, labelled in the
// player's language; the blocker covers the rest of the screen meanwhile.
TEST_F(TutorialTest, TheFirstBalloonWaitsHalfASecondInThePlayersLanguage) {
    struct Case {
        int language;
        const char* label;
        const char* starts;
    };
    const Case cases[] = {{28, "Entendi", "Bem-vindo a Voltisle!"},
                          {10, "Got it", "Welcome to Voltisle!"},
                          {34, "Comprendido", "¡Bienvenido a Voltisle!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        NewPlayer();
        engine::Settings::SetInt("Language", c.language);
        engine::Settings::Flush();
        ASSERT_TRUE(Boot());
        Run("frames 1");
        json t = Tutorial();
        EXPECT_EQ(t["sequence"], 0);
        EXPECT_EQ(t["balloon"], 0);
        EXPECT_TRUE(t["blocking"].get<bool>());
        EXPECT_TRUE(t["text"].get<std::string>().starts_with(c.starts)) << t["text"];
        EXPECT_NE(Error("press MenuFrame/SafeArea/LeftMenu/Mask/BuildButton").find("covered"), std::string::npos);

        Run("seconds 0.4");
        EXPECT_FALSE(Tutorial()["buttonReady"].get<bool>());
        EXPECT_NE(Error("press " + GotIt(0, 0)).find("not interactable"), std::string::npos);
        EXPECT_EQ(Tutorial()["balloon"], 0);
        Run("seconds 0.2");
        EXPECT_TRUE(Tutorial()["buttonReady"].get<bool>());
        EXPECT_NE(Run("widgets").find(fmt::format("\"text\":\"{}\"", c.label)), std::string::npos) << Run("widgets");
        Run("press " + GotIt(0, 0));
        t = Tutorial();
        EXPECT_EQ(t["balloon"], 1);
        EXPECT_FALSE(t["buttonReady"].get<bool>()) << "the next balloon waits its own half second";
        engine::Engine::Reset();
    }
}

// A balloon is as tall as its message: the text keeps the same room above it as beside it, with no empty
// band over it, and the balloon stays wholly on the screen, in each language and window shape.
TEST_F(TutorialTest, ABalloonFitsItsMessageInEveryLanguageAndWindow) {
    struct Case {
        int language, w, h;
    };
    const Case cases[] = {{10, 1280, 720}, {28, 1280, 720}, {34, 1280, 720}, {10, 360, 640}, {34, 360, 640}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("language {} at {}x{}", c.language, c.w, c.h));
        NewPlayer();
        engine::Settings::SetInt("Language", c.language);
        engine::Settings::Flush();
        ASSERT_TRUE(Boot());
        engine::Screen::SetSize(c.w, c.h);
        Run("frames 3");
        const engine::GameObject* balloon = engine::FindGameObject("Tutorial/MainScreen/Balloon0");
        const engine::GameObject* message = engine::FindGameObject("Tutorial/MainScreen/Balloon0/Text");
        ASSERT_TRUE(balloon && message);
        const engine::Rect b = engine::RectTransform::Of(balloon)->GetWorldRect();
        const engine::RectTransform* area = engine::RectTransform::Of(message);
        const engine::Rect t = area->GetWorldRect();
        EXPECT_GE(b.x, 0.0f);
        EXPECT_GE(b.y, 0.0f);
        EXPECT_LE(b.x + b.width, static_cast<float>(c.w) + 0.5f);
        EXPECT_LE(b.y + b.height, static_cast<float>(c.h) + 0.5f);
        const float above = (b.y + b.height) - (t.y + t.height), beside = t.x - b.x;
        EXPECT_NEAR(above, beside, 1.0f);
        const float scale = area->lossyScale().y;
        EXPECT_NEAR(t.height, message->GetComponent<engine::Text>()->preferredHeight() * scale, 1.5f * scale)
            << "the text fills its room";
        engine::Engine::Reset();
    }
}

// A player who finished the tutorial meets no balloon: not at the start, not at a placement, not at a panel.
TEST_F(TutorialTest, WithTheTutorialStoredNoBalloonShows) {
    ASSERT_TRUE(Boot());
    Run("frames 2");
    EXPECT_EQ(Tutorial(), json::parse(R"({"sequence": -1, "balloon": -1, "text": "", "buttonReady": false,
                                          "blocking": false, "done": [true, true, true]})"));
    Run("press MenuFrame/SafeArea/LeftMenu/Mask/BuildButton");
    Run("seconds 1.1");
    Run(fmt::format("press {}Item_Solar_Small", kBuildList));
    Run("seconds 1.1");
    EXPECT_EQ(Tutorial()["sequence"], -1);
}

// The confirm pressed through the placement balloon's copy: refused on the central, the balloon stays and
// nothing is paid; at a free spot the building is paid and the balloon goes on.
TEST_F(TutorialTest, TheForcedConfirmAdvancesOnlyAtAValidSpot) {
    NewPlayer();
    ASSERT_TRUE(Boot());
    MainScreen();
    EXPECT_FALSE(Tutorial()["blocking"].get<bool>()) << "the player drags behind this balloon";
    DragPlacementTo(OnScreen(0) + glm::vec2(4, -4));
    EXPECT_FALSE(State()["placement"]["valid"].get<bool>());
    Dismiss(1, 0);
    EXPECT_EQ(Tutorial()["balloon"], 1);
    Run(fmt::format("press {}", kCopy));
    Run("frames 2");
    EXPECT_EQ(Tutorial()["balloon"], 1) << "refused: the balloon stays up";
    EXPECT_EQ(State()["money"], 20000.0);

    DragPlacementTo(Placement() - glm::vec2(320, 160));
    EXPECT_TRUE(State()["placement"]["valid"].get<bool>());
    Run(fmt::format("press {}", kCopy));
    Run("frames 2");
    EXPECT_EQ(Tutorial()["balloon"], 2);
    EXPECT_EQ(State()["money"], 19000.0);
}

// The player who does what the balloons say: a small transformer first, cabled to the central from its
// panel, then a solar panel cabled to it. No moment of the way overloads the transformer.
TEST_F(TutorialTest, TheFirstTransformerIsCabledToTheCentralBeforeAnyProducerFeedsIt) {
    NewPlayer();
    ASSERT_TRUE(Boot());
    MainScreen();
    PlaceFirstBuilding({-320, -160});
    const std::string cable = Tutorial()["text"];
    EXPECT_LT(cable.find("central first"), cable.find("producers")) << cable;
    Dismiss(1, 2);
    const int transformer = static_cast<int>(State()["buildings"].size()) - 1;
    TapBuilding(transformer);
    EXPECT_EQ(Tutorial()["sequence"], 2);
    for (int b = 0; b < 3; ++b) Dismiss(2, b);
    LinkThroughPanel(transformer, 0);
    EXPECT_EQ(State()["buildings"][static_cast<size_t>(transformer)]["outputs"][0], 0);

    Run("press MenuFrame/SafeArea/LeftMenu/Mask/BuildButton");
    Run("seconds 1.1");
    Run(fmt::format("press {}Item_Solar_Small", kBuildList));
    Run("seconds 1.1");
    DragPlacementTo(Placement() + glm::vec2(-200, 140));
    Run("press WindowManager/BuildWindow/Panel/Ok_");
    Run("seconds 1");
    const int panel = static_cast<int>(State()["buildings"].size()) - 1;
    ASSERT_EQ(State()["buildings"][static_cast<size_t>(panel)]["class"], "SolarTechnology");
    LinkThroughPanel(panel, transformer);
    EXPECT_EQ(State()["buildings"][static_cast<size_t>(panel)]["outputs"][0], transformer);
    const double money = State()["money"].get<double>();
    for (int second = 0; second < 20; ++second) {
        Run("seconds 1");
        const json s = State();
        ASSERT_FALSE(s["buildings"][static_cast<size_t>(transformer)]["overloaded"].get<bool>()) << "at " << second << " s";
        for (const json& text : s["notifications"]) EXPECT_EQ(text.get<std::string>().find("overloaded"), std::string::npos) << text;
    }
    EXPECT_GT(State()["buildings"][static_cast<size_t>(transformer)]["health"].get<double>(), 95.0);
    EXPECT_GE(State()["money"].get<double>(), money + 15 * 50.0) << "the panel's energy sold";
}

// Two sequences seen, then a quit: the next start applies the save and offers the main screen again;
// after all three, BasicTutorial is stored and the next start shows nothing.
TEST_F(TutorialTest, OnlyAllThreeSequencesEndTheTutorialForGood) {
    NewPlayer();
    ASSERT_TRUE(Boot());
    MainScreen();
    PlaceFirstBuilding({-320, -160});
    Dismiss(1, 2);
    EXPECT_EQ(Tutorial()["done"], json::parse("[true, true, false]"));
    EXPECT_NE(Run("pref BasicTutorial").find("not set"), std::string::npos);
    Run("save");
    const size_t buildings = State()["buildings"].size();
    engine::Engine::Reset();

    ASSERT_TRUE(Boot());
    EXPECT_EQ(State()["saveLoad"], "loaded");
    EXPECT_EQ(State()["buildings"].size(), buildings) << "the placed panel is back";
    Run("frames 1");
    EXPECT_EQ(Tutorial()["sequence"], 0) << "the main screen again";
    MainScreen();
    PlaceFirstBuilding({320, -160});
    Dismiss(1, 2);
    TapBuilding(static_cast<int>(buildings) - 1);
    EXPECT_EQ(Tutorial()["sequence"], 2);
    for (int b = 0; b < 3; ++b) Dismiss(2, b);
    EXPECT_EQ(Tutorial()["done"], json::parse("[true, true, true]"));
    EXPECT_NE(Run("pref BasicTutorial").find("= 1"), std::string::npos);
    EXPECT_FALSE(Tutorial()["blocking"].get<bool>());

    engine::Engine::Reset();
    ASSERT_TRUE(Boot());
    Run("frames 2");
    EXPECT_EQ(Tutorial()["sequence"], -1);
}

}  // namespace
