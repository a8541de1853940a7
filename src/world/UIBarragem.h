// The dam's window, a tab of the building panel: the outflow slider with its "Open" / "Closed" / "N%" text
// and a gauge of the reservoir whose level label and waves follow the fill (red from 95 %). The slider
// runs backwards: 0 is fully open (rate 1), 1 is closed (the least rate, 0.1). Its last value is kept for
// the next opening and in the save file.
#pragma once

#include <vector>
#include <string>

#include "platform/GameObject.h"

namespace engine {
class RectTransform;
class Slider;
class Text;
}  // namespace engine
class BarragemTechnology;

class UIBarragem : public engine::Component {
    VI_COMPONENT(UIBarragem)
public:
    // The slider's last value. A new game's window opens with the outflow open, as the river's first rate is.
    static float VazaoSliderCurrentValue;
    static constexpr float kDefaultSliderValue = 0.0f;
    static void ResetStatics() { VazaoSliderCurrentValue = kDefaultSliderValue; }
    // The value read from a save file: kept, and the dam's outflow follows it.
    static void SetSavedValue(float value);

    engine::Ref<BarragemTechnology> build;                   // the dam shown
    std::vector<engine::Ref<engine::RectTransform>> bWater;  // the reservoir gauge's two waves
    std::vector<engine::Ref<engine::RectTransform>> rWater;  // the river picture's two waves
    engine::Ref<engine::Text> bFillText;                     // the reservoir fill in percent, at the level
    float waveSpeed = 1.0f;
    engine::Ref<engine::Slider> controleVazao;               // the outflow slider, 0 … 1
    engine::Ref<engine::Text> vazaoText;                     // the outflow text
    // The gauge's layout: the fill label's anchored y runs from gaugeBottom (empty) by gaugeHeight (full); the
    // waves slide waveTravel units from their left places and back.
    float gaugeBottom = -244.0f, gaugeHeight = 169.0f, waveTravel = 147.0f;
    float bWaveLeft = 221.0f, rWaveLeft = 1075.0f;

    // Shows this dam: the slider at its last value, the outflow set from it.
    void Initialize(BarragemTechnology* dam);
    void OnSlider(float value);
    // "Open" at 100 %, "Closed" at 0 %, else "N%", in the player's language.
    static std::string OutflowText(float sliderValue);

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

private:
    void Begin();
};
