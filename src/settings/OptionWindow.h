// The options window: language, the nine graphics selectors, sound volume, render scale, the frame-rate
// counter, the interface scale, the colour-vision palette and the camera settings. Its controls show
// changes at once; Apply stores and applies them, Revert brings back the stored values (without applying
// them). Everything stored is applied when the game scene starts, before any text is built, even while
// the window is hidden (the component does its start-up when it wakes with the scene).
//
// The nine selectors (ids 0 … 8) and what they do to our renderer:
//   0 preset                the platform quality level (shadow resolution, frame samples, texture limit);
//                           choosing one also sets every other selector
//   1 texture quality       texture resolution limit 3 − v
//   2 anti-aliasing         samples of the game view's off-screen image: 1, 2, 4, 8
//   3 shadow quality        Off (no shadow pass), 1024, 2048, 4096 texel shadow map
//   4 shadow distance       0, 100, 200, 350, 500
//   5 water reflections     the reflection probe: off, or 16, 64, 256 pixels
//   6 sun update interval   how often the day-night presentation moves the sun: 4, 2, 1 s, every frame
//   7 small-detail quality  which groups of small scenery details exist (Off, Low, Medium, High)
//   8 small-detail distance how far from the camera they are shown (100, 400, 200, 300, 400)
//
// Stored keys: Settings_0 … Settings_8 (ints), Settings_10 volume, Settings_11 counter (0/1),
// Settings_12 render scale, Language, InterfaceScale (float, 1 = 100 %), Palette_Patterns (0/1), and the
// camera's own keys (CameraSettings).
#pragma once

#include <array>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/GameObject.h"
#include "platform/Routine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

class TextureRenderController;
class DetailDistance;

// What the options last applied.
struct AppliedSettings {
    std::array<int, 9> selectors{};
    float volume = 1.0f;
    bool counter = false;
    float renderScale = 1.0f;
    float interfaceScale = 1.0f;
    bool patterns = false;
    float sunUpdateRateInSec = 4.0f;  // selector 6: the day-night presentation moves the sun this often
    int reflectionResolution = 0;     // 0: the probe is off
    float detailDistance = 100.0f;
    int detailQuality = 1;
};

class OptionWindow : public engine::Component {
    VI_COMPONENT(OptionWindow)
public:
    static constexpr int SelectorCount = 9;
    static constexpr int VolumeId = SelectorCount + 1;      // Settings_10
    static constexpr int CounterId = SelectorCount + 2;     // Settings_11
    static constexpr int RenderScaleId = SelectorCount + 3; // Settings_12
    static constexpr const char* InterfaceScaleKey = "InterfaceScale";

    // Selector labels by language row (Portuguese, Spanish, English) and column.
    static const std::array<std::array<const char*, 5>, 3> translation1;

    // Scene fields.
    engine::Ref<engine::GameObject> fpsText;
    engine::Ref<engine::Button> applyButton;
    engine::Ref<engine::Button> revertButton;
    engine::Ref<engine::Toggle> fpsToggle;
    engine::Ref<engine::Slider> soundVolume;
    engine::Ref<engine::Text> soundSliderText;
    engine::Ref<engine::Slider> renderScale;
    engine::Ref<engine::Text> renderScaleSliderText;
    std::vector<engine::Ref<engine::Dropdown>> dSettings;  // ids 0 … 8
    engine::Ref<engine::Dropdown> languageDropdown;
    engine::Ref<engine::GameObject> reflectionProbe;  // default: the object of the scene's RPRenderer
    engine::Ref<engine::Slider> interfaceScale;       // 0.75 … 2
    engine::Ref<engine::Text> interfaceScaleText;
    engine::Ref<engine::Toggle> patternsToggle;       // shapes and patterns besides colours
    engine::Ref<engine::Slider> cameraMoveSpeed;
    engine::Ref<engine::Slider> cameraRotateSpeed;
    engine::Ref<engine::Slider> cameraZoomSpeed;
    engine::Ref<engine::Toggle> cameraInvertPan;
    engine::Ref<engine::Toggle> cameraInvertRotate;
    engine::Ref<engine::Toggle> cameraInvertZoom;
    // The interface scale keeps every screen-scaled canvas at least this tall and wide (units, for a
    // landscape canvas; a portrait one swaps them): the smallest canvas the windows fit, the one of a
    // 640x360 window (its text size floor), so that a 16:9 screen can grow the interface by 30 % and at
    // any chosen scale every window stays whole on the screen (the options' Apply and Revert stay at the
    // bottom of their view, the side panels shrink below the counters and the clock).
    float minimumCanvasHeight = 554.0f;
    float minimumCanvasWidth = 960.0f;

    // Run-time state.
    engine::Ref<TextureRenderController> renderController;
    engine::Ref<DetailDistance> smallDetails;
    engine::Ref<engine::ContentSizeFitter> advOptSizeFitter;
    float updateDetailDist = -1.0f;
    int updateDetailQuality = -1;

    // The values last applied (what the game runs with), for the state JSON.
    static inline AppliedSettings applied;
    static void ResetStatics() { applied = AppliedSettings{}; }
    static nlohmann::json StateJson();

    static std::string GetKey(int id);
    void LoadSavedSettings(bool visualOnly);
    void ApplySettings(bool save);
    void ChangeSetting(int value, int settingId);
    void UpdateLanguage();
    // The language selector's change action: makes the language the game's and stores it.
    void OnLanguageChanged(int value);

    // F3: shows or hides the frame-rate counter. It is the window's "Show frame rate" setting: applied,
    // shown by the toggle and stored at once.
    void ToggleFrameRateCounter();
    static constexpr const char* kFrameRateKey = "f3";

    // Detail distance of selector 8's value.
    static float DetailDistanceOf(int value);
    // Label of a slider value: value × 100 rounded half to even, then "%".
    static std::string PercentLabel(float value);

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

private:
    void Connect();
    void OnPreset(int value);
    void OnDetailQualitySelector(int value);
    void OnApply();
    // Applies pending detail changes to the detail component when there is one; otherwise keeps them
    // pending and stores them, so that a detail component made later starts with them.
    void FlushPendingDetails();
    void RefreshSliderLabels();
    engine::Routine ApplyLabelBack();
    engine::Routine RelayoutOnce();
    engine::Routine ReenableProbe();
    engine::Dropdown* Selector(int id) const;
    engine::Text* ApplyLabel() const;
    bool started_ = false;
};
