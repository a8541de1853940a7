/*
 * Runs the dam's window: a slider sets the outflow, and a gauge with two pairs of moving waves
 * shows the water level. The slider measures how far the dam is closed, so the dam receives 1
 * minus its value. Initialize and Start both lead to Begin, which wires the slider and pushes its
 * value through OnSlider; Update then redraws the gauge from the dam. The static slider value
 * outlives the window, so a reopened one starts where the last stood.
 */
#include "world/UIBarragem.h"

#include <fmt/format.h>
#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/SceneServices.h"
#include "platform/Time.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "settings/Localisation.h"
#include "world/BarragemTechnology.h"

float UIBarragem::VazaoSliderCurrentValue = UIBarragem::kDefaultSliderValue;

// Works without a window: the value is kept for the next Begin and the dam, if there is one, gets
// it at once. A value that is not finite falls back to the default.
void UIBarragem::SetSavedValue(float value) {
    VazaoSliderCurrentValue = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : kDefaultSliderValue;
    if (BarragemTechnology* dam = engine::SceneService<BarragemTechnology>::Get())
        dam->SetWaterFlowRate(1.0f - VazaoSliderCurrentValue);
}

void UIBarragem::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("bWater", bWater);
    v("rWater", rWater);
    v("bFillText", bFillText);
    v("waveSpeed", waveSpeed);
    v("controleVazao", controleVazao);
    v("vazaoText", vazaoText);
    v("gaugeBottom", gaugeBottom);
    v("gaugeHeight", gaugeHeight);
    v("waveTravel", waveTravel);
    v("bWaveLeft", bWaveLeft);
    v("rWaveLeft", rWaveLeft);
}

void UIBarragem::Initialize(BarragemTechnology* dam) {
    build = dam;
    Begin();
}

void UIBarragem::Start() { Begin(); }

// May run twice, from Initialize and from Start, in either order. Clearing the listeners first
// keeps OnSlider from being attached twice, but also drops listeners added elsewhere.
void UIBarragem::Begin() {
    engine::Slider* slider = controleVazao.Get();
    if (!slider) return;
    slider->onValueChanged.clear();
    slider->SetValueWithoutNotify(VazaoSliderCurrentValue);
    // Holds a Ref and checks it on each call, because the slider's callback may outlive this
    // window.
    slider->onValueChanged.push_back([self = engine::Ref<UIBarragem>(this)](float value) {
        if (UIBarragem* window = self.Get()) window->OnSlider(value);
    });
    // The value was set without notifying, so the dam and the label are brought into line here.
    OnSlider(slider->value());
}

std::string UIBarragem::OutflowText(float sliderValue) {
    // A slider at 0.25 reads 75%. The words follow the rounded number, so 0.998 already reads as
    // closed although 0.2% is still open.
    const int p = static_cast<int>(std::nearbyint((1.0f - sliderValue) * 100.0f));  // halves to even
    if (p == 100) return Localisation::Choose("Aberto", "Open", "Abierto");
    if (p == 0) return Localisation::Choose("Fechado", "Closed", "Cerrado");
    return fmt::format("{}%", p);
}

void UIBarragem::OnSlider(float value) {
    if (BarragemTechnology* dam = build.Get()) dam->SetWaterFlowRate(1.0f - value);
    if (engine::Text* text = vazaoText.Get()) text->SetText(OutflowText(value));
    VazaoSliderCurrentValue = value;
}

void UIBarragem::Update() {
    const BarragemTechnology* dam = build.Get();
    // Without a dam the gauge and the waves both stand still.
    if (!dam) return;
    const float level = dam->GetWaterLevel();
    const int n = static_cast<int>(std::nearbyint(level * 100.0f));
    // The marker stops at the gauge's ends while the text does not: a level of 1.1 reads 110% at
    // the top.
    float y = gaugeBottom + std::clamp(level, 0.0f, 1.0f) * gaugeHeight;
    if (engine::Text* text = bFillText.Get()) {
        const std::string shown = level >= 0.95f ? fmt::format("<color=#FF0000>{}%</color>", n) : fmt::format("{}%", n);
        if (text->text != shown) text->SetText(shown);
        if (auto* rect = engine::RectTransform::Of(text->gameObject()); rect && rect->anchoredPosition().y != y)
            rect->SetAnchoredPosition({rect->anchoredPosition().x, y});
    }
    // The waves go to and fro, easing at each end.
    const float t = static_cast<float>(engine::Time::time()) * waveSpeed;
    // A triangle wave: t of 0, 0.5, 1 and 1.5 gives 0, 0.5, 1 and 0.5, so a round trip takes 2 /
    // waveSpeed seconds.
    const float pingPong = 1.0f - std::fabs(std::fmod(t, 2.0f) - 1.0f);
    const float s = waveTravel * glm::smoothstep(0.0f, 1.0f, pingPong);
    // Skips a wave that is missing from the list or unset; without a height the wave keeps its
    // own.
    auto place = [](const std::vector<engine::Ref<engine::RectTransform>>& waves, size_t i, float x, std::optional<float> at) {
        engine::RectTransform* r = i < waves.size() ? waves[i].Get() : nullptr;
        if (!r) return;
        const glm::vec2 p(x, at.value_or(r->anchoredPosition().y));
        if (r->anchoredPosition() != p) r->SetAnchoredPosition(p);
    };
    // The two waves of a pair mirror each other and cross midway. The reservoir's pair also
    // follows the gauge height.
    place(bWater, 0, bWaveLeft + s, y);
    place(bWater, 1, bWaveLeft + waveTravel - s, y);
    place(rWater, 0, rWaveLeft + s, std::nullopt);
    place(rWater, 1, rWaveLeft + waveTravel - s, std::nullopt);
}
