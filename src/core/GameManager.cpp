/*
 * Keeps the class-wide state of a game (money, research, level, technology table, list of
 * buildings) and drives the economy with a repeating tick over that list. Start lists the scene's
 * buildings and launches two routines, the tick and the autosave. A tick takes the buildings
 * through production, transport and sale, one whole phase after the other, and EndTick then counts
 * it and calls the listeners. TickUpdate spreads this over many frames while RunWholeTick does it
 * in one call, both through RunPhaseStep. The state is static and outlives the component, so a
 * fresh game needs ResetStatics.
 */
#include "core/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "catalog/SO_UI_Root.h"
#include "core/GameManagerClasses.h"
#include "energy/ElectricCentral.h"
#include "energy/GenericEnergyProducer.h"
#include "energy/GenericEnergyTechnology.h"
#include "energy/GenericResearch.h"
#include "harbor/Porto.h"
#include "maps/Heliporto.h"
#include "maps/LoadGame.h"
#include "maps/RockTreeData.h"
#include "persistence/AutoSave.h"
#include "persistence/SaveChecks.h"
#include "persistence/SaveGameManager.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "world/DayManager.h"

// ---------------------------------------------------------------------------------------------------
// Class-wide state

double GameManager::Money = 20000.0;
double GameManager::Research = 0.0;
double GameManager::totalResearch = 0.0;
int32_t GameManager::Level = 0;
int32_t GameManager::CurrentMapIndex = -1;
bool GameManager::hasHeliport = false;
int GameManager::language = 10;
std::array<GameManager::Technology, GameManager::kTechnologyCount> GameManager::technologies =
    GameManager::InitialTechnologies();
// The references do not keep a building alive: Get can give null, and the tick steps accept that.
// A building's place here is also the index in the `state` JSON, so removing an entry renumbers
// those after it.
std::vector<engine::Ref<PObject_Base>> GameManager::GameBuildings;
engine::Ref<LoadGame> GameManager::loadGame;

// The row order is the numeric order of EnergyType, since GetProductionPerSecond uses the type as
// index; moving a row gives its figures to another type. Each row holds base production, the
// factor per level and the level. The None row yields 0.
std::array<GameManager::Technology, GameManager::kTechnologyCount> GameManager::InitialTechnologies() {
    return {{
        {200.0f, 1.0f, 0},    // Solar
        {600.0f, 1.0f, 0},    // Eolic
        {400.0f, 1.0f, 0},    // Transformator
        {550.0f, 1.0f, 0},    // ElectricCentral
        {45.0f, 1.0f, 0},     // ResearchCenter
        {0.0f, 0.0f, 0},      // None
        {5000.0f, 1.0f, 0},   // WaterWheel
        {19500.0f, 1.0f, 0},  // Steam
        {50000.0f, 1.0f, 0},  // Nuclear
    }};
}

// Repeats the start values of the definitions above, so a changed start value or a new static has
// to be entered in both places. Tick-end listeners are not state of a game and stay registered.
void GameManager::ResetStatics() {
    Money = 20000.0f;
    Research = 0.0f;
    totalResearch = 0.0f;
    Level = 0;
    CurrentMapIndex = -1;
    hasHeliport = false;
    language = 10;
    technologies = InitialTechnologies();
    GameBuildings.clear();
    loadGame.Reset();
    completedTicks = 0;
}

float GameManager::Technology::GetProductionPerSecond() const {
    // One factor per level, in single precision as the levels were bought; a level past any reachable one
    // (no finite price is left beyond it) counts as that one, and the product stops changing once it is 0
    // or infinite.
    float production = BaseProduction;
    // A negative level counts as 0 and leaves the base production. Example: base 200, factor 1.5
    // and level 2 give 200, then 300, then 450.
    const int32_t levels = std::clamp(UpgradeLevel, 0, SaveChecks::kMostUpgradeLevel);
    for (int32_t i = 0; i < levels && production != 0.0f && std::isfinite(production); ++i) production *= CurrentPercentage;
    return production;
}

float GameManager::GetProductionPerSecond(EnergyType type, BuildLevel level) {
    const auto index = static_cast<size_t>(type);
    // A negative type turns into a huge size_t in the cast, so this one comparison rejects values
    // on both sides of the table.
    if (index >= technologies.size()) return 0.0f;  // not an energy type: produces nothing
    const float production = technologies[index].GetProductionPerSecond();
    const auto at = static_cast<size_t>(level);
    // A level outside the table leaves the production unscaled, just as GetDamagePerSecond falls
    // back to 1.
    return at < kLevelProduction.size() ? production * kLevelProduction[at] : production;
}

float GameManager::GetDamagePerSecond(BuildLevel level) {
    const auto at = static_cast<size_t>(level);
    return at < kLevelWear.size() ? kLevelWear[at] : 1.0f;
}

// ---------------------------------------------------------------------------------------------------
// The component

void GameManager::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("souiRoot", souiRoot);
    v("text_Money", text_Money);
    v("text_Research", text_Research);
    v("buttonSound", buttonSound);
    v("buttonSound1", buttonSound1);
    v("moneySound", moneySound);
    v("levelUpSound", levelUpSound);
}

void GameManager::Start() {
    GameManagerClasses::ActiveRedMesh(false);
    UpdateText();

    // Every button there is, shown or not, clicks with the button sound.
    const engine::Ref<engine::AudioSource> click = buttonSound;
    for (engine::Button* button : engine::FindObjectsOfType<engine::Button>(true)) {
        // Holds a reference to the sound, not the component, so a click after the sound is gone
        // does nothing. Buttons created after this loop get no click from it.
        button->onClick.push_back([click] {
            if (engine::AudioSource* sound = click.Get()) sound->Play();
        });
    }

    ListSceneBuildings();

    StartRoutine(TickUpdate());
    // The autosave callback goes through a reference too: once the manager is gone it reports
    // false instead of calling SaveGame on a dead object.
    const engine::Ref<GameManager> self(this);
    StartRoutine(AutoSave::Run([self] {
        GameManager* manager = self.Get();
        return manager && manager->SaveGame();
    }));
}

// The buildings standing in the scene (the centrals, mostly) join the tick. Loaded and bought buildings are
// listed by the loader and the build menu; one already listed is not listed twice.
void GameManager::ListSceneBuildings() {
    for (PObject_Base* building : engine::FindObjectsOfType<PObject_Base>()) {
        const bool ticks = GameManagerClasses::IsEqualOrSubClass<GenericEnergyTechnology>(building) ||
                           GameManagerClasses::IsEqualOrSubClass<GenericResearch>(building) ||
                           GameManagerClasses::IsEqualOrSubClass<Heliporto>(building);
        const engine::Ref<PObject_Base> ref(building);
        if (ticks && std::find(GameBuildings.begin(), GameBuildings.end(), ref) == GameBuildings.end())
            GameBuildings.push_back(ref);
    }
}

void GameManager::Update() {
    UpdateText();
    Porto::HarborStaticUpdate();
}

// Formats and sets the text only when the amount or the widget differs from the last one shown, as
// UpdateText runs each frame. With == a NaN would never equal itself and would be written again
// every frame.
void GameManager::ShowAmount(const engine::Ref<engine::Text>& widget, double value, ShownValue& shown) {
    engine::Text* text = widget.Get();
    if (!text) return;
    // Bitwise compare, so NaN and -0 are handled like any other value.
    if (shown.valid && shown.widget == widget && std::memcmp(&shown.value, &value, sizeof value) == 0) return;
    text->SetText(GameManagerClasses::FormatCurrency(value));
    shown = {true, value, widget};
}

void GameManager::UpdateText() {
    ShowAmount(text_Money, Money, shownMoney_);
    ShowAmount(text_Research, Research, shownResearch_);
}

namespace {

void ProductionStep(PObject_Base* building) {
    if (auto* producer = dynamic_cast<GenericEnergyProducer*>(building))
        producer->ProduceEnergy();
    else if (building && typeid(*building) == typeid(GenericResearch))
        static_cast<GenericResearch*>(building)->Research();
}

void TransportStep(PObject_Base* building) {
    if (auto* node = dynamic_cast<GenericEnergyTechnology*>(building)) node->SendEnergy();
}

void SaleStep(PObject_Base* building) {
    if (auto* central = dynamic_cast<ElectricCentral*>(building)) central->SellEnergy();
}

}  // namespace

void GameManager::RunPhaseStep(TickPhase phase, PObject_Base* building) {
    switch (phase) {
        case TickPhase::Production: ProductionStep(building); break;
        case TickPhase::Transport: TransportStep(building); break;
        case TickPhase::Sale: SaleStep(building); break;
    }
}

void GameManager::RunWholeTick() {
    // All buildings finish a phase before any starts the next. The index loop reads the size anew
    // each time, so a step that adds a building does not invalidate it.
    for (const TickPhase phase : {TickPhase::Production, TickPhase::Transport, TickPhase::Sale})
        for (size_t i = 0; i < GameBuildings.size(); ++i) RunPhaseStep(phase, GameBuildings[i].Get());
    EndTick();
}

namespace {

std::vector<void (*)()>& TickEndListeners() {
    static std::vector<void (*)()> listeners;
    return listeners;
}

}  // namespace

// Listeners cannot be removed, and one registered twice is called twice per tick.
void GameManager::OnTickEnd(void (*listener)()) { TickEndListeners().push_back(listener); }

void GameManager::EndTick() {
    // Counted before the calls, so a listener reading completedTicks already sees this tick
    // included.
    ++completedTicks;
    for (void (*listener)() : TickEndListeners()) listener();
}

// Each phase walks the live list and reads its length again before every step: a building bought during
// a phase is visited when its turn comes, and one destroyed below the current index shifts the rest down
// (the next one waits for the following tick).
engine::Routine GameManager::TickUpdate() {
    while (LoadGame::LoadingGame) co_await engine::NextFrame();
    co_await engine::WaitSeconds(1.0);
    // A round lasts 0.99 s of waiting plus one frame per list entry and phase: 20 buildings at 60
    // frames a second add 60 frames, so about 2 s. Null entries take their frame as well.
    while (true) {
        for (size_t i = 0; i < GameBuildings.size(); ++i) {
            RunPhaseStep(TickPhase::Production, GameBuildings[i].Get());
            co_await engine::NextFrame();
        }
        co_await engine::WaitSeconds(0.33f);
        for (size_t i = 0; i < GameBuildings.size(); ++i) {
            RunPhaseStep(TickPhase::Transport, GameBuildings[i].Get());
            co_await engine::NextFrame();
        }
        co_await engine::WaitSeconds(0.33f);
        for (size_t i = 0; i < GameBuildings.size(); ++i) {
            RunPhaseStep(TickPhase::Sale, GameBuildings[i].Get());
            co_await engine::NextFrame();
        }
        EndTick();
        co_await engine::WaitSeconds(0.33f);
    }
}

bool GameManager::SaveGame() {
    if (!SaveGameManager::SafeToSaveGame) return false;
    // Must precede the save, so that the clearing progress of the current map is stored before the
    // game is written.
    if (auto* clearing = engine::SceneService<RockTreeData>::Get()) clearing->SaveCurrentMapProgress();
    std::vector<uint8_t> payload;
    if (!SaveGameManager::SaveGame(SaveGameManager::BuildingItems(), &payload)) return false;
    // Runs only after a successful save, because the day is stored together with the payload which
    // that save filled in.
    if (const DayManager* clock = engine::SceneService<DayManager>::Get()) clock->StoreDayWithSave(payload);
    return true;
}

// The flag is ignored: pausing and resuming both save, as do losing and regaining focus. SaveGame
// itself refuses while SafeToSaveGame is off.
void GameManager::OnApplicationPause(bool /*paused*/) { SaveGame(); }
void GameManager::OnApplicationFocus(bool /*focused*/) { SaveGame(); }
void GameManager::OnApplicationQuit() { SaveGame(); }
