/*
 * Ties the options window's controls to the stored settings and to the engine. Stored values go
 * into the controls through LoadSavedSettings, and ApplySettings reads the controls, saves them if
 * asked, and hands each selector to ChangeSetting. Moving most controls therefore changes nothing
 * in the game until Apply, while the language and the frame-rate key act and are stored at once.
 * The `applied` record keeps what was last put into effect, apart from what the controls show, and
 * StateJson reports from it. Detail settings wait in two pending fields until a detail component
 * exists to take them.
 */
#include "settings/OptionWindow.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "input/CameraSettings.h"
#include "input/CameraTouchControl.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/ReflectionProbe.h"
#include "platform/Settings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FrameRateCounter.h"
#include "settings/DetailDistance.h"
#include "settings/Localisation.h"
#include "settings/Palette.h"
#include "settings/RPRenderer.h"
#include "settings/TextureRenderController.h"
#include "world/CicloDiaNoite.h"

namespace {

// How long the Apply button stays locked with its "Saving.." text.
constexpr float kApplyLabelSeconds = 0.5f;
// Shared by two waits: the one before the reflection probe is restarted and the one before the
// layout fitter is switched off again.
constexpr float kRelayoutSeconds = 0.2f;

// Selectors whose option j shows column j + 1 of the label table.
bool LabelsFromColumn1(int id) { return id == 0 || id == 1 || id == 6 || id == 8; }

// Row of translation1 for a language code. This order (Portuguese, Spanish, the rest) differs from
// that of Localisation::SelectorIndex, so the two numbers can't be exchanged.
int LanguageRow(int language) {
    if (language == Localisation::Portuguese) return 0;
    if (language == Localisation::Spanish) return 1;
    return 2;
}

// Looked up at each use and null while no camera control is in service, so callers test the
// result.
CameraTouchControl* Camera() { return engine::SceneService<CameraTouchControl>::Get(); }

// The frame-rate key, read after the frame's input events: the options window may be hidden (its own
// Update does not run then).
class FrameRateKey final : public engine::EngineSystem {
public:
    FrameRateKey() { engine::Engine::RegisterSystem(this, 50); }
    void BeforeUpdate() override {
        if (!engine::Input::GetKeyDown(OptionWindow::kFrameRateKey)) return;
        if (OptionWindow* window = engine::FindObjectOfType<OptionWindow>(true)) {
            window->ToggleFrameRateCounter();
        } else {  // no game scene yet: the stored setting, which the window applies when it wakes
            // Only a stored 1 counts as on, so a missing setting (read as 0) becomes 1 at the
            // first press.
            const std::string key = OptionWindow::GetKey(OptionWindow::CounterId);
            engine::Settings::SetInt(key, engine::Settings::GetInt(key, 0) == 1 ? 0 : 1);
            engine::Settings::Flush();
        }
    }
};
// Its constructor hands its own address to the engine, which is why it is one object with static
// lifetime and not a local.
FrameRateKey g_frameRateKey;

}  // namespace

// Rows follow LanguageRow, columns run from off to the highest level. Selectors without an "off"
// option start at column 1, so the column order matters to UpdateLanguage.
const std::array<std::array<const char*, 5>, 3> OptionWindow::translation1 = {{
    {"Desligado", "Baixo", "Médio", "Alto", "Ultra"},
    {"Apagado", "Bajo", "Medio", "Alto", "Ultra"},
    {"Off", "Low", "Medium", "High", "Ultra"},
}};

// Selectors, volume, counter and render scale share this one key scheme, so their ids must stay
// distinct and unchanged, or stored values would be read by the wrong control. Id 7 gives
// "Settings_7".
std::string OptionWindow::GetKey(int id) { return fmt::format("Settings_{}", id); }

float OptionWindow::DetailDistanceOf(int v) {
    switch (v) {
        case 0: return 100.0f;
        case 1: return 400.0f;
        case 2: return 200.0f;
        case 3: return 300.0f;
        default: return 400.0f;
    }
}

// Exact halves go to the even neighbour: 0.125 is 12.5 and shows "12%", 0.375 is 37.5 and shows
// "38%".
std::string OptionWindow::PercentLabel(float value) {
    return fmt::format("{}%", engine::RoundHalfEven(static_cast<double>(value) * 100.0));
}

void OptionWindow::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("fpsText", fpsText);
    v("applyButton", applyButton);
    v("revertButton", revertButton);
    v("fpsToggle", fpsToggle);
    v("soundVolume", soundVolume);
    v("soundSliderText", soundSliderText);
    v("renderScale", renderScale);
    v("renderScaleSliderText", renderScaleSliderText);
    v("dSettings", dSettings);
    v("languageDropdown", languageDropdown);
    v("reflectionProbe", reflectionProbe);
    v("interfaceScale", interfaceScale);
    v("interfaceScaleText", interfaceScaleText);
    v("patternsToggle", patternsToggle);
    v("cameraMoveSpeed", cameraMoveSpeed);
    v("cameraRotateSpeed", cameraRotateSpeed);
    v("cameraZoomSpeed", cameraZoomSpeed);
    v("cameraInvertPan", cameraInvertPan);
    v("cameraInvertRotate", cameraInvertRotate);
    v("cameraInvertZoom", cameraInvertZoom);
    v("minimumCanvasHeight", minimumCanvasHeight);
    v("minimumCanvasWidth", minimumCanvasWidth);
}

// Gives null both for an id outside the list and for an empty entry, so callers need a single test
// and a scene with fewer selectors still works.
engine::Dropdown* OptionWindow::Selector(int id) const {
    return id >= 0 && id < static_cast<int>(dSettings.size()) ? dSettings[static_cast<size_t>(id)].Get() : nullptr;
}

// Searched for at each call, inactive children included, so the label is found while the window is
// hidden.
engine::Text* OptionWindow::ApplyLabel() const {
    engine::Button* b = applyButton.Get();
    return b ? b->gameObject()->GetComponentInChildren<engine::Text>(true) : nullptr;
}

// The game scene wakes this component with every other one, before any Start: the language and the
// stored settings are in place before the first text is built, whether the window is shown or not.
void OptionWindow::Awake() {
    // A wrong count only warns: the loops go by the list's real size, and ChangeSetting guards its
    // fixed-size record.
    if (static_cast<int>(dSettings.size()) != SelectorCount)
        engine::Log::Warning("{}: {} graphics selectors instead of {}", transform().Path(), dSettings.size(), SelectorCount);
    engine::Canvas::minimumScaledHeight = minimumCanvasHeight;
    engine::Canvas::minimumScaledWidth = minimumCanvasWidth;
    // 1. The language.
    const int index = Localisation::LoadLanguage();
    // Set without notifying, then OnLanguageChanged is called by hand: Connect has not run yet, so
    // no handler of this window would hear the change.
    if (engine::Dropdown* d = languageDropdown.Get()) d->SetValueWithoutNotify(index);
    OnLanguageChanged(index);
    // 2. The render and detail components, the advanced options' layout fitter.
    renderController = engine::SceneService<TextureRenderController>::Get();
    // May still be null here; FlushPendingDetails looks again when it needs the component.
    smallDetails = engine::SceneService<DetailDistance>::Get();
    // Both searches below include inactive objects, since a counter or probe that is switched off
    // must still be found to be switched on later.
    if (!fpsText)
        if (auto* counter = engine::FindObjectOfType<engine::FrameRateCounter>(true)) fpsText = counter->gameObject();
    if (!reflectionProbe)
        if (RPRenderer* rp = engine::FindObjectOfType<RPRenderer>(true)) reflectionProbe = rp->gameObject();
    // The fitter sits two levels above selector 5. It has to be known before LoadSavedSettings,
    // which reaches OnDetailQualitySelector and uses it.
    if (engine::Dropdown* five = Selector(5)) {
        engine::Transform* up = five->transform().parent();
        up = up ? up->parent() : nullptr;
        if (up) advOptSizeFitter = up->gameObject()->GetComponent<engine::ContentSizeFitter>();
    }
    // 3. The controls, 4. the stored values, applied.
    Connect();
    // False means the values are also applied, not just shown. Nothing is saved on this path.
    LoadSavedSettings(false);
    started_ = true;
}

// Adds handlers without removing earlier ones, so a second call would make each control act twice.
// Selectors other than 0 and 7 get no handler here: their values are read when the settings are
// applied.
void OptionWindow::Connect() {
    if (engine::Button* b = applyButton.Get()) b->onClick.push_back([this] { OnApply(); });
    if (engine::Button* b = revertButton.Get()) b->onClick.push_back([this] { LoadSavedSettings(true); });
    if (engine::Dropdown* d = languageDropdown.Get()) d->onValueChanged.push_back([this](int v) { OnLanguageChanged(v); });
    if (engine::Dropdown* d = Selector(0)) d->onValueChanged.push_back([this](int v) { OnPreset(v); });
    if (engine::Dropdown* d = Selector(7)) d->onValueChanged.push_back([this](int v) { OnDetailQualitySelector(v); });
    for (engine::Slider* s : {soundVolume.Get(), renderScale.Get(), interfaceScale.Get()})
        if (s) s->onValueChanged.push_back([this](float) { RefreshSliderLabels(); });
}

// Runs at start and on each choice in the language list, and stores the language straight away.
// Reverting the other options does not bring the former language back.
void OptionWindow::OnLanguageChanged(int value) {
    const int language = Localisation::LanguageOfSelector(value);
    // Set before UpdateLanguage, which picks its label row from this variable.
    GameManager::language = language;
    if (engine::Dropdown* d = languageDropdown.Get()) {
        // Rows and columns both use the selector order: English, Portuguese, Spanish. Row 1 is the
        // list as a Portuguese player reads it.
        static const char* const kNames[3][3] = {
            {"English", "Portuguese", "Spanish"},
            {"Inglês", "Português", "Espanhol"},
            {"Inglés", "Português", "Español"},
        };
        const int row = Localisation::SelectorIndex(language);
        d->options.resize(3);
        for (int j = 0; j < 3; ++j) d->options[static_cast<size_t>(j)].text = kNames[row][j];
    }
    UpdateLanguage();
    // The option texts were replaced above, so the caption of the closed list has to be drawn from
    // them again.
    if (engine::Dropdown* d = languageDropdown.Get()) d->RefreshShownValue();
    Localisation::SetLanguage(language);
}

// Rewrites the option texts in the current language and leaves the chosen values alone.
void OptionWindow::UpdateLanguage() {
    const auto& row = translation1[static_cast<size_t>(LanguageRow(GameManager::language))];
    for (int i = 0; i < static_cast<int>(dSettings.size()); ++i) {
        engine::Dropdown* d = Selector(i);
        if (!d) continue;
        const int shift = LabelsFromColumn1(i) ? 1 : 0;
        for (int j = 0; j < static_cast<int>(d->options.size()); ++j) {
            if (i == 2 && j != 0) continue;  // anti-aliasing keeps its sample counts
            // Option 0 of selector 0 shows column 1, "Low", while option 0 of selector 3 shows
            // column 0, "Off". The limit keeps a fifth option of a shifted selector on "Ultra"
            // instead of reading past the row.
            const int column = std::min(j + shift, static_cast<int>(row.size()) - 1);
            d->options[static_cast<size_t>(j)].text = row[static_cast<size_t>(column)];
        }
        d->RefreshShownValue();
    }
    // Skipped for the call made from Awake, when this window is not set up yet; later language
    // changes refresh the game's interface as well.
    if (started_) GameManagerClasses::UpdateUI_Data();
}

// Fills the controls from the store. With visualOnly it stops there, which is how Revert drops
// unapplied choices; otherwise the values are applied without being saved again.
void OptionWindow::LoadSavedSettings(bool visualOnly) {
    for (int i = 0; i < static_cast<int>(dSettings.size()); ++i) {
        engine::Dropdown* d = Selector(i);
        if (!d) continue;
        const int value = engine::Settings::GetInt(GetKey(i), 0);
        d->SetValueWithoutNotify(value);
        // The order matters: OnPreset overwrites selectors 1 and up and the render scale, so
        // selector 0 must come first and the stored values of the others are put over the preset
        // afterwards.
        if (i == 0) OnPreset(d->value());
        else if (i == 7) OnDetailQualitySelector(d->value());
        d->SetValueWithoutNotify(value);
        d->RefreshShownValue();
    }
    // The sliders are loaded after the loop because OnPreset sets the render scale to 1. Setting
    // them without notifying leaves their labels stale until RefreshSliderLabels below.
    if (engine::Slider* s = soundVolume.Get()) s->SetValueWithoutNotify(engine::Settings::GetFloat(GetKey(VolumeId), 1.0f));
    if (engine::Toggle* t = fpsToggle.Get()) t->SetIsOnWithoutNotify(engine::Settings::GetInt(GetKey(CounterId), 0) == 1);
    if (engine::Slider* s = renderScale.Get()) s->SetValueWithoutNotify(engine::Settings::GetFloat(GetKey(RenderScaleId), 1.0f));
    if (engine::Slider* s = interfaceScale.Get()) s->SetValueWithoutNotify(engine::Settings::GetFloat(InterfaceScaleKey, 1.0f));
    if (engine::Toggle* t = patternsToggle.Get())
        t->SetIsOnWithoutNotify(engine::Settings::GetInt(Palette::kPatternsKey, 0) == 1);
    // The camera's stored values over the scene's own (the camera checks and warns about them itself).
    if (CameraTouchControl* cam = Camera()) {
        // The current settings serve as defaults, so a value that was never stored keeps what the
        // camera uses now.
        CameraSettings c = cam->CurrentSettings();
        c.moveSpeed = engine::Settings::GetFloat(CameraSettings::kMoveSpeed, c.moveSpeed);
        c.rotationSpeed = engine::Settings::GetFloat(CameraSettings::kRotateSpeed, c.rotationSpeed);
        c.zoomSpeed = engine::Settings::GetFloat(CameraSettings::kZoomSpeed, c.zoomSpeed);
        c.invertPan = engine::Settings::GetInt(CameraSettings::kInvertPan, c.invertPan ? 1 : 0) == 1;
        c.invertRotate = engine::Settings::GetInt(CameraSettings::kInvertRotate, c.invertRotate ? 1 : 0) == 1;
        c.invertZoom = engine::Settings::GetInt(CameraSettings::kInvertZoom, c.invertZoom ? 1 : 0) == 1;
        if (engine::Slider* s = cameraMoveSpeed.Get()) s->SetValueWithoutNotify(c.moveSpeed);
        if (engine::Slider* s = cameraRotateSpeed.Get()) s->SetValueWithoutNotify(c.rotationSpeed);
        if (engine::Slider* s = cameraZoomSpeed.Get()) s->SetValueWithoutNotify(c.zoomSpeed);
        if (engine::Toggle* t = cameraInvertPan.Get()) t->SetIsOnWithoutNotify(c.invertPan);
        if (engine::Toggle* t = cameraInvertRotate.Get()) t->SetIsOnWithoutNotify(c.invertRotate);
        if (engine::Toggle* t = cameraInvertZoom.Get()) t->SetIsOnWithoutNotify(c.invertZoom);
    }
    RefreshSliderLabels();
    if (!visualOnly) ApplySettings(false);
}

// Puts the controls' values into effect, and first stores them when save is true. A missing slider
// counts as 1.0 and a missing toggle as off.
void OptionWindow::ApplySettings(bool save) {
    const float volume = soundVolume ? soundVolume->value() : 1.0f;
    const bool counter = fpsToggle && fpsToggle->isOn();
    const float scale = renderScale ? renderScale->value() : 1.0f;
    const float uiScale = interfaceScale ? interfaceScale->value() : 1.0f;
    const bool patterns = patternsToggle && patternsToggle->isOn();
    if (save) {
        for (int i = 0; i < static_cast<int>(dSettings.size()); ++i)
            if (engine::Dropdown* d = Selector(i)) engine::Settings::SetInt(GetKey(i), d->value());
        engine::Settings::SetFloat(GetKey(VolumeId), volume);
        engine::Settings::SetInt(GetKey(CounterId), counter ? 1 : 0);
        engine::Settings::SetFloat(GetKey(RenderScaleId), scale);
        engine::Settings::SetInt("Language", GameManager::language);
        engine::Settings::SetFloat(InterfaceScaleKey, uiScale);
        engine::Settings::SetInt(Palette::kPatternsKey, patterns ? 1 : 0);
        if (CameraTouchControl* cam = Camera()) {
            // Starts from the camera's current settings so that a field whose control is missing
            // is saved unchanged, not as a default.
            CameraSettings c = cam->CurrentSettings();
            if (cameraMoveSpeed) c.moveSpeed = cameraMoveSpeed->value();
            if (cameraRotateSpeed) c.rotationSpeed = cameraRotateSpeed->value();
            if (cameraZoomSpeed) c.zoomSpeed = cameraZoomSpeed->value();
            if (cameraInvertPan) c.invertPan = cameraInvertPan->isOn();
            if (cameraInvertRotate) c.invertRotate = cameraInvertRotate->isOn();
            if (cameraInvertZoom) c.invertZoom = cameraInvertZoom->isOn();
            c.Save();
        }
        // Flushed once, after all values including the camera's are set.
        engine::Settings::Flush();
    }
    if (engine::GameObject* counterObject = fpsText.Get()) counterObject->SetActive(counter);
    engine::AudioListener::volume = std::clamp(volume, 0.0f, 1.0f);
    if (TextureRenderController* rc = renderController.Get()) rc->SetTexture(scale);
    engine::Canvas::SetInterfaceScale(uiScale);
    Palette::SetPatterns(patterns);
    // Only after a save: the call takes no values, and c.Save() above has stored them by then.
    if (CameraTouchControl* cam = Camera(); cam && save) cam->ApplySettings();
    // Records what the engine holds, not what the slider asked for: a volume of 1.4 was limited to
    // 1.0 above and is recorded as 1.0.
    applied.volume = engine::AudioListener::volume;
    applied.counter = counter;
    applied.renderScale = renderController ? renderController->currentScale : scale;
    applied.interfaceScale = engine::Canvas::interfaceScale;
    applied.patterns = patterns;
    // Ids go upwards, so the quality level of selector 0 is set first and the single settings that
    // follow have the last word.
    for (int i = 0; i < static_cast<int>(dSettings.size()); ++i)
        if (engine::Dropdown* d = Selector(i)) ChangeSetting(d->value(), i);
}

// Flips the applied state, not the checkbox, which may hold a choice not applied yet. With the
// counter hidden and the box ticked but not applied, the key shows the counter and the box stays
// ticked. The result is stored at once.
void OptionWindow::ToggleFrameRateCounter() {
    const bool on = !applied.counter;
    applied.counter = on;
    if (engine::Toggle* t = fpsToggle.Get()) t->SetIsOnWithoutNotify(on);
    if (engine::GameObject* counterObject = fpsText.Get()) counterObject->SetActive(on);
    engine::Settings::SetInt(GetKey(CounterId), on ? 1 : 0);
    engine::Settings::Flush();
}

// Applies one selector. Nothing is written to the "Settings_" keys here; ApplySettings does that
// when it saves.
void OptionWindow::ChangeSetting(int value, int settingId) {
    // Ids beyond SelectorCount can come from a longer list in the scene and must not write past
    // the array.
    if (settingId >= 0 && settingId < SelectorCount) applied.selectors[static_cast<size_t>(settingId)] = value;
    switch (settingId) {
        case 0: engine::QualitySettings::SetQualityLevel(value); break;
        // Counts the other way round from the selector: option 0 gives 3, option 3 gives 0, and
        // anything higher stays at 0.
        case 1: engine::QualitySettings::masterTextureLimit = std::max(0, 3 - value); break;
        case 2:
            if (TextureRenderController* rc = renderController.Get()) rc->SetAntiAliasing(TextureRenderController::SamplesOf(value));
            break;
        case 3: {
            // Shadow quality: no shadow pass at all, or a finer shadow map.
            static constexpr int kResolution[] = {0, 1024, 2048, 4096};
            // Option 1 gives 1024 and option 3 gives 4096; a fifth option (4) is limited to 3 and
            // gives 4096 too.
            engine::QualitySettings::shadowResolution = kResolution[std::clamp(value, 0, 3)];
            break;
        }
        case 4: {
            static constexpr float kDistance[] = {0.0f, 100.0f, 200.0f, 350.0f};
            // The table covers options 0 to 3. Option 4 falls outside it and gets 500.
            engine::QualitySettings::shadowDistance = value >= 0 && value < 4 ? kDistance[value] : 500.0f;
            break;
        }
        case 5: {
            engine::GameObject* probeObject = reflectionProbe.Get();
            // Off is handled apart and leaves early, so the probe is not switched on again by the
            // lines below.
            if (value == 0) {
                if (probeObject) probeObject->SetActive(false);
                engine::QualitySettings::realtimeReflectionProbes = false;
                applied.reflectionResolution = 0;
                break;
            }
            engine::QualitySettings::realtimeReflectionProbes = true;
            const int resolution = value == 1 ? 16 : value == 2 ? 64 : 256;
            // Recorded even when the scene has no probe object, so the state shows the chosen
            // resolution in that case too.
            applied.reflectionResolution = resolution;
            if (!probeObject) break;
            probeObject->SetActive(true);
            if (auto* probe = probeObject->GetComponent<engine::ReflectionProbe>()) probe->resolution = resolution;
            // Off and on again 0.2 s later: the probe renders anew at its new resolution. The routine runs
            // on the always-active render controller (this window may be hidden).
            if (TextureRenderController* rc = renderController.Get(); rc && rc->isActiveAndEnabled())
                rc->StartRoutine(ReenableProbe());
            break;
        }
        case 6:
            // Seconds between updates: 4, 2 and 1 for the first three options, 0 for the rest.
            applied.sunUpdateRateInSec = value == 0 ? 4.0f : value == 1 ? 2.0f : value == 2 ? 1.0f : 0.0f;
            CicloDiaNoite::sunUpdateRateInSec = applied.sunUpdateRateInSec;
            break;
        case 7:
            // Parked in a pending field and passed on at once if the detail component exists;
            // otherwise Update tries again each frame.
            updateDetailQuality = value;
            FlushPendingDetails();
            break;
        case 8:
            updateDetailDist = DetailDistanceOf(value);
            FlushPendingDetails();
            break;
        default: break;
    }
}

// Switches the probe object off and on in one step after the wait. The reference is asked again
// after waiting, because the object may be gone by then.
engine::Routine OptionWindow::ReenableProbe() {
    const engine::Ref<engine::GameObject> probe = reflectionProbe;
    co_await engine::WaitSeconds(kRelayoutSeconds);
    if (engine::GameObject* p = probe.Get()) p->SetActive(false);
    if (engine::GameObject* p = probe.Get()) p->SetActive(true);
}

// Hands pending detail values to the detail component. A negative field means nothing is pending,
// so the usual call from Update returns on the first test.
void OptionWindow::FlushPendingDetails() {
    if (updateDetailDist < 0.0f && updateDetailQuality < 0) return;
    DetailDistance* details = smallDetails.Get();
    // Looks the component up again when the kept reference is empty, so one that appeared after
    // Awake is found.
    if (!details) {
        details = engine::SceneService<DetailDistance>::Get();
        smallDetails = details;
    }
    if (!details) {
        // A detail component made later (the valley's) starts from the stored values.
        if (updateDetailDist >= 0.0f) engine::Settings::SetFloat(DetailDistance::DistanceKey, updateDetailDist);
        if (updateDetailQuality >= 0) engine::Settings::SetInt(DetailDistance::QualityKey, updateDetailQuality);
        // The pending fields are left set here, so the values are also handed over directly once a
        // component is found.
        return;
    }
    if (updateDetailDist >= 0.0f) details->SetDetailDistance(updateDetailDist);
    if (updateDetailQuality >= 0) details->SetDetailQuality(updateDetailQuality);
    // Read back from the component, which turns a quality outside 0 to 3 into Off.
    applied.detailDistance = details->distance;
    applied.detailQuality = static_cast<int>(details->currentQuality);
    // Cleared only after the handover; left set, they would be sent again every frame and override
    // later changes.
    updateDetailDist = -1.0f;
    updateDetailQuality = -1;
}

void OptionWindow::Update() { FlushPendingDetails(); }

// Spreads the preset over the other selectors without applying anything; that waits for
// ApplySettings. The option's position is copied, not its label: preset 2 reads "High" in selector
// 0, while option 2 of selector 3 reads "Medium".
void OptionWindow::OnPreset(int value) {
    if (engine::Slider* s = renderScale.Get()) s->SetValueWithoutNotify(1.0f);
    for (int i = 1; i < static_cast<int>(dSettings.size()); ++i) {
        engine::Dropdown* d = Selector(i);
        if (!d) continue;
        // A selector with fewer options takes its last one: with three options, preset 3 becomes
        // 2. The outer max keeps the range valid for an empty list.
        const int last = std::max(0, static_cast<int>(d->options.size()) - 1);
        // Anti-aliasing goes to its first option, "Off", whatever the preset.
        d->SetValueWithoutNotify(i == 2 ? 0 : std::clamp(value, 0, last));
        // The value was set without notifying, so the handler that shows or hides the distance row
        // is called by hand.
        if (i == 7) OnDetailQualitySelector(d->value());
        d->RefreshShownValue();
    }
    RefreshSliderLabels();
}

// The distance choice (selector 8) has no use when details are off, so its whole row is hidden at
// quality 0.
void OptionWindow::OnDetailQualitySelector(int value) {
    if (engine::Dropdown* eight = Selector(8))
        if (engine::Transform* row = eight->transform().parent()) row->gameObject()->SetActive(value != 0);
    if (engine::ContentSizeFitter* fitter = advOptSizeFitter.Get()) {
        // The fitter is on only long enough to size the list for the changed row; RelayoutOnce
        // switches it off 0.2 seconds later. Where this window can't run a routine, it is switched
        // off right away.
        fitter->SetEnabled(true);
        if (isActiveAndEnabled()) StartRoutine(RelayoutOnce());
        else fitter->SetEnabled(false);
    }
}

engine::Routine OptionWindow::RelayoutOnce() {
    co_await engine::WaitSeconds(kRelayoutSeconds);
    if (engine::ContentSizeFitter* fitter = advOptSizeFitter.Get()) fitter->SetEnabled(false);
}

// Also called by hand wherever sliders are set without notifying. A missing slider shows "100%",
// matching the 1.0 that ApplySettings uses for it.
void OptionWindow::RefreshSliderLabels() {
    if (engine::Text* t = soundSliderText.Get()) t->SetText(PercentLabel(soundVolume ? soundVolume->value() : 1.0f));
    if (engine::Text* t = renderScaleSliderText.Get()) t->SetText(PercentLabel(renderScale ? renderScale->value() : 1.0f));
    if (engine::Text* t = interfaceScaleText.Get())
        t->SetText(PercentLabel(interfaceScale ? interfaceScale->value() : 1.0f));
}

void OptionWindow::OnApply() {
    engine::Button* b = applyButton.Get();
    // The button's own state is the lock: a call during the 0.5 seconds after an Apply does
    // nothing. Without a button the settings are still applied.
    if (b && !b->interactable) return;
    if (b) b->interactable = false;
    if (engine::Text* label = ApplyLabel()) label->SetText(Localisation::Choose("Salvando..", "Saving..", "Guardando.."));
    ApplySettings(true);
    if (isActiveAndEnabled()) StartRoutine(ApplyLabelBack());
    else if (b) b->interactable = true;
}

engine::Routine OptionWindow::ApplyLabelBack() {
    co_await engine::WaitSeconds(kApplyLabelSeconds);
    // The text is chosen after the wait, so a language picked in the meantime is respected.
    if (engine::Text* label = ApplyLabel()) label->SetText(Localisation::Choose("Aplicar", "Apply"));
    if (engine::Button* b = applyButton.Get()) b->interactable = true;
}

// Snapshot of the settings in effect. It mixes the `applied` record with values read live from the
// engine, so a change made elsewhere shows only in the live ones; unsaved choices in the controls
// do not appear.
nlohmann::json OptionWindow::StateJson() {
    nlohmann::json j;
    j["selectors"] = applied.selectors;
    j["volume"] = applied.volume;
    j["frameCounter"] = applied.counter;
    j["renderScale"] = applied.renderScale;
    j["interfaceScale"] = applied.interfaceScale;
    // The largest scale a root canvas uses (each stops where its own canvas would get too small).
    float inUse = 0.0f;
    for (const engine::Canvas* c : engine::Canvas::All())
        if (c->isRootCanvas()) inUse = std::max(inUse, c->EffectiveInterfaceScale());
    // With no root canvas the maximum stays 0 and the entry is left out. With root canvases at 1.0
    // and 1.3 it is 1.3.
    if (inUse > 0.0f) j["interfaceScaleInUse"] = inUse;
    j["patterns"] = applied.patterns;
    j["language"] = GameManager::language;
    j["qualityLevel"] = engine::QualitySettings::level;
    j["textureLimit"] = engine::QualitySettings::masterTextureLimit;
    j["shadowDistance"] = engine::QualitySettings::shadowDistance;
    j["shadowResolution"] = engine::QualitySettings::shadowResolution;
    j["reflectionProbes"] = engine::QualitySettings::realtimeReflectionProbes;
    j["reflectionResolution"] = applied.reflectionResolution;
    j["sunUpdateRateInSec"] = CicloDiaNoite::sunUpdateRateInSec;
    j["detailDistance"] = applied.detailDistance;
    j["detailQuality"] = applied.detailQuality;
    // Entries from here on depend on the scene: without the render controller or the detail
    // component their keys are absent, so readers must not expect them.
    if (const TextureRenderController* rc = engine::SceneService<TextureRenderController>::Get()) {
        j["antiAliasing"] = rc->antiAliasing;
        if (rc->renderTexture) j["renderSize"] = {rc->renderTexture->width(), rc->renderTexture->height()};
    }
    if (const DetailDistance* d = engine::SceneService<DetailDistance>::Get()) j["detailsShown"] = d->ShownCount();
    return j;
}
