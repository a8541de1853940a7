// The game's economic state and the tick that drives the economy.
//
// The state is class-wide: it outlives scene loads and map travel. One GameManager component in the game
// scene keeps the counters on screen, runs the tick and saves the game when the application goes away.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/GameObject.h"
#include "platform/SceneServices.h"
#include "platform/Routine.h"

namespace engine {
class AudioSource;
class Text;
}  // namespace engine
class PObject_Base;
class LoadGame;
class SO_UI_Root;

class GameManager : public engine::Component {
    VI_COMPONENT(GameManager)
public:
    // Indexes `technologies`.
    enum class EnergyType : int32_t {
        Solar = 0,
        Eolic = 1,
        Transformator = 2,
        ElectricCentral = 3,
        ResearchCenter = 4,
        None = 5,
        WaterWheel = 6,
        Steam = 7,
        Nuclear = 8,
    };
    friend VI_ENUM_MEMBERS(EnergyType, Solar, Eolic, Transformator, ElectricCentral, ResearchCenter, None, WaterWheel,
                           Steam, Nuclear);
    // Substation and HighVoltage are the late grid's transformer sizes (x10 and x40 a Big one).
    enum class BuildLevel : int32_t { Small = 0, Medium = 1, Big = 2, Substation = 3, HighVoltage = 4 };
    friend VI_ENUM_MEMBERS(BuildLevel, Small, Medium, Big, Substation, HighVoltage);
    enum class Currency : int32_t { Money = 0, Research = 1, Electricity = 2 };
    friend VI_ENUM_MEMBERS(Currency, Money, Research, Electricity);

    // Production of one energy type: the base output of a Big building and its upgrades.
    class Technology {
    public:
        Technology() = default;
        Technology(float baseProduction, float currentPercentage, int32_t upgradeLevel)
            : BaseProduction(baseProduction), CurrentPercentage(currentPercentage), UpgradeLevel(upgradeLevel) {}

        float GetPercentage() const { return CurrentPercentage; }
        void IncreasePercentage(float value) { CurrentPercentage += value; }
        void SetPercentage(float value) { CurrentPercentage = value; }
        void SetUpgradeLevel(int32_t level) { UpgradeLevel = level; }
        void Upgrade() { ++UpgradeLevel; }
        int32_t GetUpgradeLevel() const { return UpgradeLevel; }
        // One factor, whatever the level (the clearing costs read this).
        float GetTreeProduction() const { return BaseProduction * CurrentPercentage; }
        // BaseProduction times CurrentPercentage once per upgrade level.
        float GetProductionPerSecond() const;

        float BaseProduction = 0.0f;
        float CurrentPercentage = 0.0f;
        int32_t UpgradeLevel = 0;
    };

    static constexpr size_t kTechnologyCount = 9;
    static std::array<Technology, kTechnologyCount> InitialTechnologies();

    // Class-wide game state. The three counters are doubles in memory, so that a research center's few
    // points still count when the totals run into the billions; the save file keeps 32-bit floats.
    static double Money;
    static double Research;
    static double totalResearch;  // every research point ever earned
    static int32_t Level;        // unlock level
    static int32_t CurrentMapIndex;  // -1 before a map is loaded, 1 the island, 2 the valley
    static bool hasHeliport;
    static int language;  // language code (10 English, 28 Portuguese, 34 Spanish)
    static std::array<Technology, kTechnologyCount> technologies;
    // Every building the tick and the save file know, in insertion order. A destroyed building leaves the
    // list; an entry that no longer resolves is skipped.
    static std::vector<engine::Ref<PObject_Base>> GameBuildings;
    // Ticks whose sale phase has ended since start (console, tests and benchmarks count with it).
    static inline uint64_t completedTicks = 0;
    static engine::Ref<LoadGame> loadGame;

    // What each build level scales: production (x0.25 Small, x0.5 Medium, x1 Big, x10 Substation,
    // x40 HighVoltage; any other value as Big) and wear (1, 0.5, 0.25, 0.125, 0.0625; any other value 1).
    // tools/balance.py reads these two lines.
    static constexpr std::array<float, 5> kLevelProduction = {0.25f, 0.5f, 1.0f, 10.0f, 40.0f};
    static constexpr std::array<float, 5> kLevelWear = {1.0f, 0.5f, 0.25f, 0.125f, 0.0625f};
    // Capacity of one building per tick: the type's production times its level's factor.
    static float GetProductionPerSecond(EnergyType type, BuildLevel level);
    // Wear factor of a level.
    static float GetDamagePerSecond(BuildLevel level);

    // Every class-wide field back to its first value (tests). The game's own new-game reset is
    // GameManagerClasses::ResetStaticVar.
    static void ResetStatics();

    // Scene fields.
    engine::Ref<SO_UI_Root> souiRoot;
    engine::Ref<engine::Text> text_Money;
    engine::Ref<engine::Text> text_Research;
    engine::Ref<engine::AudioSource> buttonSound;   // every button's click
    engine::Ref<engine::AudioSource> buttonSound1;  // building tap
    engine::Ref<engine::AudioSource> moneySound;
    engine::Ref<engine::AudioSource> levelUpSound;

    void Reflect(engine::FieldVisitor& v) override;
    // The scene's game manager (engine::SceneService<GameManager>) while enabled.
    void OnEnable() override { engine::SceneService<GameManager>::Enter(this); }
    void OnDisable() override { engine::SceneService<GameManager>::Leave(this); }

    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;

    void UpdateText();
    // The tick: production, transport, sale, one building per frame, forever.
    engine::Routine TickUpdate();
    // The tick's phases, in the order each tick runs them.
    enum class TickPhase { Production, Transport, Sale };
    // What one phase does to one building (nothing when the phase has no work for its class, or for null).
    static void RunPhaseStep(TickPhase phase, PObject_Base* building);
    // One tick at once: every phase over the live list in list order, with none of the routine's frames and
    // waits, counted in completedTicks (tests and benchmarks).
    static void RunWholeTick();
    // What ends every tick after its sale phase: the count, then the end-of-tick listeners.
    static void EndTick();
    // Adds a listener that runs at the end of every tick (after the count), in the order added. A folder's
    // registration adds its own once (the overview's history samples the tick's figures); the listeners
    // outlive ResetStatics.
    static void OnTickEnd(void (*listener)());
    // Saves the game when saving is allowed; true when a file was written.
    bool SaveGame();
    // Lists the buildings standing in the scene (the centrals) that are not listed yet: energy nodes,
    // research centers and heliports, in hierarchy order. Start-up runs it; the save loader runs it before
    // the saved buildings are appended, so that the list positions in the file mean the same buildings.
    static void ListSceneBuildings();

private:
    // What the counters show now: a counter is formatted again only when its value changed.
    struct ShownValue {
        bool valid = false;
        double value = 0;
        engine::Ref<engine::Text> widget;
    };
    static void ShowAmount(const engine::Ref<engine::Text>& widget, double value, ShownValue& shown);
    ShownValue shownMoney_, shownResearch_;
};
