// The options window played through the console as a player plays it: presses on its selectors, sliders
// and buttons, restarts of the game on the same settings folder, the stored language and the device's.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "core/GameManager.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/ReflectionProbe.h"
#include "platform/Settings.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Draw.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/FrameRateCounter.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "settings/OptionWindow.h"
#include "settings/Palette.h"
#include "settings/TextureRenderController.h"
#include "support/Scenario.h"

namespace {

constexpr const char* kWindow = "WindowManager/OptionsWindow/Panel/Content/OptionWindow/Page";

std::string Path(std::string_view rest) { return std::string(kWindow) + "/" + std::string(rest); }

class OptionsTest : public Scenario {
protected:
    void TearDown() override {
        engine::Device::OverrideSystemLanguage(std::nullopt);
        Scenario::TearDown();
    }
    // Opens the options window from the left menu and lets its slide finish.
    void Open() {
        Run("press MenuFrame/SafeArea/LeftMenu/Mask/OptionsButton");
        Run("seconds 1.2");
    }
    // Chooses option `item` of a selector of the window, through its list.
    void Choose(std::string_view selector, int item) {
        Run("press " + Path(selector));
        Run("frames 1");
        // The list's items are tapped where they are drawn.
        engine::GameObject* option = engine::FindGameObject("WindowManager/Dropdown List/Item " + std::to_string(item));
        ASSERT_NE(option, nullptr) << selector << " opened no list";
        const glm::vec2 c = engine::RectTransform::Of(option)->GetWorldRect().center();
        Run("tap " + std::to_string(c.x) + " " + std::to_string(c.y));
        Run("frames 1");
    }
    // The game as it starts again: a new engine on the same settings folder.
    bool Restart() {
        engine::Settings::Flush();
        engine::Engine::Reset();
        return Boot();
    }
    static std::string TextAt(std::string_view path) {
        engine::GameObject* go = engine::FindGameObject(std::string(kWindow) + "/" + std::string(path));
        const engine::Text* t = go ? go->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : "<missing " + std::string(path) + ">";
    }
    static engine::Slider* SliderAt(std::string_view path) {
        engine::GameObject* go = engine::FindGameObject(std::string(kWindow) + "/" + std::string(path));
        return go ? go->GetComponent<engine::Slider>() : nullptr;
    }
};

TEST_F(OptionsTest, FirstRunShowsTheDefaultsAndStoresNoSettingUntilApply) {
    ASSERT_TRUE(Boot());
    const nlohmann::json s = State()["settings"];
    EXPECT_EQ(s["selectors"], nlohmann::json::array({0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s["volume"], 1.0);
    EXPECT_EQ(s["frameCounter"], false);
    EXPECT_EQ(s["renderScale"], 1.0);
    EXPECT_FALSE(engine::Settings::HasKey("Settings_0"));
    EXPECT_FALSE(engine::Settings::HasKey("Settings_10"));
    // The language and the detail values are stored at start already.
    EXPECT_TRUE(engine::Settings::HasKey("Language"));
    EXPECT_TRUE(engine::Settings::HasKey("DetailDistance_Dist"));
    // What the anti-aliasing selector shows is what is drawn: "Off", one sample, also after the render
    // component's own start has read the missing key.
    Run("frames 2");
    const OptionWindow* window = engine::FindObjectOfType<OptionWindow>(true);
    ASSERT_NE(window, nullptr);
    const engine::Dropdown* aa = window->dSettings.at(2).Get();
    ASSERT_TRUE(aa && aa->captionText);
    EXPECT_EQ(aa->captionText->text, "Off");
    EXPECT_EQ(State()["settings"]["antiAliasing"], 1);
}

// WCAG's contrast ratio of two opaque colours (1 … 21).
double Contrast(glm::vec3 a, glm::vec3 b) {
    const auto lum = [](glm::vec3 c) {
        const auto lin = [](float v) { return v <= 0.03928f ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * lin(c.x) + 0.7152 * lin(c.y) + 0.0722 * lin(c.z);
    };
    const double la = lum(a), lb = lum(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The language and graphics lists: every label reads against what lies under it (its item over the list),
// the chosen one too, with either palette.
TEST_F(OptionsTest, DropdownListsAreReadableInBothPalettes) {
    ASSERT_TRUE(Boot());
    Open();
    for (const bool patterns : {false, true}) {
        Palette::SetPatterns(patterns);
        for (const char* selector : {"Game/Language/Dropdown", "Graphics/AntiAliasing/Dropdown", "Graphics/Preset/Dropdown"}) {
            SCOPED_TRACE(fmt::format("{}, patterns {}", selector, patterns));
            Run("press " + Path(selector));
            Run("frames 1");
            engine::GameObject* list = engine::FindGameObject("WindowManager/Dropdown List");
            ASSERT_NE(list, nullptr);
            const glm::vec4 under = list->GetComponent<engine::Image>()->color;
            int items = 0;
            for (engine::Transform* item = nullptr; (item = list->transform().Find("Item " + std::to_string(items)));
                 ++items) {
                const glm::vec4 lit = item->gameObject()->GetComponent<engine::Image>()->color;
                const glm::vec3 back = glm::mix(glm::vec3(under), glm::vec3(lit), lit.w);
                const auto* label = item->gameObject()->GetComponentInChildren<engine::Text>();
                ASSERT_NE(label, nullptr);
                EXPECT_GE(Contrast(glm::vec3(label->color), back), 4.5) << label->text;
            }
            EXPECT_GE(items, 3);
            Run("tap 2 2");  // outside the list: it closes
            Run("frames 1");
            EXPECT_EQ(engine::FindGameObject("WindowManager/Dropdown List"), nullptr);
        }
    }
}

// F3 and the window's "Show frame rate" are one setting: the key shows the counter, ticks the toggle and
// stores the choice, which a restart keeps; the toggle and Apply turn it off again, and F3 follows.
TEST_F(OptionsTest, F3AndShowFrameRateAreOneKeptSetting) {
    ASSERT_TRUE(Boot());
    const auto counterShown = [] {
        const auto* counter = engine::FindObjectOfType<engine::FrameRateCounter>(true);
        return counter && counter->gameObject()->activeInHierarchy();
    };
    const auto toggleOn = [] {
        const OptionWindow* window = engine::FindObjectOfType<OptionWindow>(true);
        return window && window->fpsToggle && window->fpsToggle->isOn();
    };
    ASSERT_FALSE(counterShown());
    Run("key f3");
    EXPECT_TRUE(counterShown());
    EXPECT_TRUE(toggleOn());
    EXPECT_EQ(State()["settings"]["frameCounter"], true);
    EXPECT_EQ(engine::Settings::GetInt("Settings_11", 0), 1);

    ASSERT_TRUE(Restart());
    EXPECT_TRUE(counterShown()) << "kept";
    EXPECT_TRUE(toggleOn());
    Open();
    Run("press " + Path("Game/Fps/Toggle"));
    Run("press " + Path("Buttons/Apply"));
    Run("seconds 0.6");
    EXPECT_FALSE(counterShown());
    Run("key f3");
    EXPECT_TRUE(counterShown()) << "F3 goes on from what the window applied";
    Run("key f3");
    EXPECT_FALSE(counterShown());
    EXPECT_FALSE(toggleOn());
    EXPECT_EQ(engine::Settings::GetInt("Settings_11", 1), 0);
}

// Every control the player can change, through the window, survives Apply and a restart.
TEST_F(OptionsTest, EverySettingSurvivesARestart) {
    ASSERT_TRUE(Boot());
    Open();
    Choose("Graphics/Preset/Dropdown", 3);        // preset Ultra: every selector 3, anti-aliasing 0
    Choose("Graphics/AntiAliasing/Dropdown", 2);  // 4 samples
    Choose("Graphics/DetailDistance/Dropdown", 1);
    Choose("Game/Language/Dropdown", 2);          // Spanish
    SliderAt("Game/Volume/Slider")->SetValue(0.35f);
    SliderAt("Game/RenderScale/Slider")->SetValue(0.5f);
    SliderAt("Game/InterfaceScale/Slider")->SetValue(1.5f);
    SliderAt("Camera/ZoomSpeed/Slider")->SetValue(2.0f);
    Run("press " + Path("Game/Fps/Toggle"));
    Run("press " + Path("Game/Patterns/Toggle"));
    Run("press " + Path("Camera/InvertZoom/Toggle"));
    // Nothing changes on screen until Apply.
    EXPECT_EQ(State()["settings"]["shadowDistance"], 0.0);
    Run("press " + Path("Buttons/Apply"));
    EXPECT_EQ(TextAt("Buttons/Apply/Label"), "Guardando..");
    Run("seconds 0.6");
    EXPECT_EQ(TextAt("Buttons/Apply/Label"), "Aplicar");

    // The off-screen image starts from the keys the window stores.
    EXPECT_EQ(OptionWindow::GetKey(2), TextureRenderController::kAntiAliasingKey);
    EXPECT_EQ(OptionWindow::GetKey(OptionWindow::RenderScaleId), TextureRenderController::kRenderScaleKey);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "after Apply" : "after a restart");
        const nlohmann::json s = State()["settings"];
        EXPECT_EQ(s["selectors"], nlohmann::json::array({3, 3, 2, 3, 3, 3, 3, 3, 1}));
        EXPECT_EQ(s["shadowDistance"], 350.0);
        EXPECT_EQ(s["shadowResolution"], 4096);
        EXPECT_EQ(s["textureLimit"], 0);
        EXPECT_EQ(s["reflectionResolution"], 256);
        EXPECT_EQ(s["sunUpdateRateInSec"], 0.0) << "the sun moves every frame";
        EXPECT_EQ(s["detailDistance"], 400.0);
        EXPECT_EQ(s["detailQuality"], 3);
        EXPECT_NEAR(s["volume"].get<double>(), 0.35, 1e-6);
        EXPECT_EQ(s["frameCounter"], true);
        EXPECT_EQ(s["renderScale"], 0.5);
        EXPECT_EQ(s["renderSize"], nlohmann::json::array({960, 540}));
        EXPECT_EQ(s["antiAliasing"], 4);
        EXPECT_EQ(s["interfaceScale"], 1.5);
        EXPECT_EQ(s["patterns"], true);
        EXPECT_EQ(s["language"], 34);
        EXPECT_EQ(engine::Settings::GetInt("Camera_InvertZoom"), 1);
        EXPECT_EQ(engine::Settings::GetFloat("Camera_ZoomSpeed"), 2.0f);
        if (run == 0) {
            ASSERT_TRUE(Restart());
        }
    }
}

TEST_F(OptionsTest, RevertBringsBackTheStoredValuesWithoutApplyingThem) {
    ASSERT_TRUE(Boot());
    Run("pref Settings_10 0.8");
    Run("pref Settings_4 2");
    ASSERT_TRUE(Restart());
    Open();
    SliderAt("Game/Volume/Slider")->SetValue(0.2f);
    Choose("Graphics/ShadowDistance/Dropdown", 4);
    EXPECT_EQ(TextAt("Game/Volume/Value"), "20%");
    Run("press " + Path("Buttons/Revert"));
    EXPECT_EQ(TextAt("Game/Volume/Value"), "80%");
    EXPECT_NEAR(SliderAt("Game/Volume/Slider")->value(), 0.8f, 1e-6f);
    const nlohmann::json s = State()["settings"];
    EXPECT_EQ(s["selectors"][4], 2);
    EXPECT_EQ(s["shadowDistance"], 200.0);
    EXPECT_EQ(engine::Settings::GetInt("Settings_4"), 2);
}

struct LanguageCase {
    std::optional<int> stored;
    int device;
    int expected;
};

TEST_F(OptionsTest, StartupLanguageFollowsTheStoredValueElseTheDevice) {
    const LanguageCase cases[] = {
        {std::nullopt, engine::Language::Portuguese, 28},
        {std::nullopt, engine::Language::Spanish, 34},
        {std::nullopt, engine::Language::French, 10},
        {34, engine::Language::Portuguese, 34},
        {28, engine::Language::English, 28},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "device " << c.device << ", stored " << c.stored.value_or(-1));
        engine::Engine::Reset();
        engine::Settings::DeleteAll();
        if (c.stored) engine::Settings::SetInt("Language", *c.stored);
        engine::Device::OverrideSystemLanguage(c.device);
        ASSERT_TRUE(Boot());
        EXPECT_EQ(State()["language"], c.expected);
        EXPECT_EQ(engine::Settings::GetInt("Language"), c.expected);
        // The window's fixed texts are in that language from the first frame.
        const char* title = c.expected == 28 ? "Gráficos" : c.expected == 34 ? "Gráficos" : "Graphics";
        Open();
        EXPECT_EQ(TextAt("Graphics/Title"), title);
    }
}

TEST_F(OptionsTest, AChangeOfLanguageRelabelsTheOpenWindowInTheNextFrame) {
    engine::Device::OverrideSystemLanguage(engine::Language::English);
    ASSERT_TRUE(Boot());
    Open();
    EXPECT_EQ(TextAt("Buttons/Revert/Label"), "Revert");
    EXPECT_EQ(TextAt("Graphics/Preset/Dropdown/Label"), "Low");
    Choose("Game/Language/Dropdown", 1);
    EXPECT_EQ(State()["language"], 28);
    EXPECT_EQ(TextAt("Buttons/Revert/Label"), "Reverter");
    EXPECT_EQ(TextAt("Graphics/Preset/Dropdown/Label"), "Baixo");
    EXPECT_EQ(TextAt("Game/Language/Dropdown/Label"), "Português");
}

// The interface scale changes where widgets are hit, not only how they are drawn.
TEST_F(OptionsTest, InterfaceScaleMovesHitRectangles) {
    constexpr const char* kButton = "MenuFrame/SafeArea/CameraMode";
    // A tablet held upright: its canvas (about 960 × 1280 units) has room for a third more than the windows
    // need (554 × 960 upright): the height is the limit.
    constexpr int kW = 1024, kH = 1366;
    ASSERT_TRUE(Boot());
    engine::Screen::SetSize(kW, kH);
    Run("frames 2");
    auto screenRect = [&] {
        engine::GameObject* button = engine::FindGameObject(kButton);
        if (!button) return engine::Rect();
        engine::ui::UpdateLayout();
        return engine::RectTransform::Of(button)->GetWorldRect();
    };
    const engine::Rect normal = screenRect();
    ASSERT_GT(normal.width, 0.0f);
    for (float scale : {0.75f, 2.0f}) {
        SCOPED_TRACE(scale);
        Run("pref InterfaceScale " + std::to_string(scale));
        ASSERT_TRUE(Restart());
        engine::Screen::SetSize(kW, kH);
        Run("frames 2");
        const engine::Rect scaled = screenRect();
        // Large scales stop where the canvas would get narrower than the windows' 554 units or shorter
        // than their 960.
        const float canvasWidth = static_cast<float>(kW) * 1280.0f / static_cast<float>(kH);
        const float inUse = std::min({scale, canvasWidth / 554.0f, 1280.0f / 960.0f});
        EXPECT_NEAR(scaled.width, normal.width * inUse, 0.5f);
        EXPECT_NEAR(State()["settings"]["interfaceScaleInUse"].get<double>(), inUse, 1e-4);
        // A tap inside the scaled button, where the unscaled one would not be, presses it.
        const glm::vec2 p = scale > 1.0f ? scaled.max() - glm::vec2(2.0f) : scaled.center();
        const std::string before = State()["camera"]["mode"];
        Run("tap " + std::to_string(p.x) + " " + std::to_string(p.y));
        Run("frames 2");
        EXPECT_NE(State()["camera"]["mode"], before);
    }
}

TEST_F(OptionsTest, DetailChangesReachTheSceneAndCostLess) {
    ASSERT_TRUE(Boot());
    Run("pref Settings_7 3");
    Run("pref Settings_8 1");
    ASSERT_TRUE(Restart());
    Run("frames 2");
    const int many = State()["settings"]["detailsShown"];
    Run("pref Settings_7 1");
    Run("pref Settings_8 0");
    ASSERT_TRUE(Restart());
    Run("frames 2");
    const int few = State()["settings"]["detailsShown"];
    EXPECT_GT(many, few);
    EXPECT_GT(few, 0);
}

TEST_F(OptionsTest, PrefReadsWritesAndRefusesBadValues) {
    ASSERT_TRUE(Boot());
    EXPECT_EQ(Run("pref Settings_3 2"), "Settings_3 = 2 (int)");
    EXPECT_EQ(Run("pref Settings_3"), "Settings_3 = 2 (int)");
    EXPECT_EQ(Run("pref Settings_12 0.75"), "Settings_12 = 0.75 (float)");
    EXPECT_EQ(Run("pref Nothing"), "Nothing is not set");
    EXPECT_NE(Error("pref Settings_3 lots").find("Settings_3"), std::string::npos);
    EXPECT_EQ(engine::Settings::GetInt("Settings_3"), 2);
}

}  // namespace

namespace {

// The water's probe renders when reflections are switched on, then every 200 frames; off, it is inactive.
TEST_F(OptionsTest, TheWaterProbeRendersOnlyWithReflectionsOnAndEverySoManyFrames) {
    ASSERT_TRUE(Boot());
    auto probe = [] { return engine::FindObjectOfType<engine::ReflectionProbe>(); };
    EXPECT_EQ(probe(), nullptr) << "reflections are off on a first run";
    Run("pref Settings_5 2");
    ASSERT_TRUE(Restart());
    Run("seconds 0.5");  // the probe is switched off and on again 0.2 s after the settings apply
    ASSERT_NE(probe(), nullptr);
    EXPECT_EQ(probe()->resolution, 64);
    // From one render (the loading screen's hold has run part of the cycle), the next is 200 frames later.
    const int start = probe()->renderCount();
    for (int i = 0; i < 250 && probe()->renderCount() == start; ++i) Run("frames 1");
    const int first = probe()->renderCount();
    ASSERT_EQ(first, start + 1);
    Run("frames 190");
    EXPECT_EQ(probe()->renderCount(), first);
    Run("frames 20");
    EXPECT_EQ(probe()->renderCount(), first + 1);
}

}  // namespace
