// The dam: a producer fed by the valley's reservoir. It stands at the river's dam site, comes with one
// water wheel (more are bought through its panel) and produces the table figure × wheels × (reservoir fill
// + 0.1) a tick. It tells the river its level and sets the outflow. A level-0 dam whose reservoir passes
// full bursts: its effects, its wall breaking apart, a wave down the valley whose front destroys what it
// passes, the river full, and the dam destroyed. Its save record is the producer's, then whether it is
// bursting, the wheels bought and each wheel slot shown.
#pragma once

#include <cstdint>
#include <vector>

#include "energy/GenericEnergyProducer.h"
#include "platform/Routine.h"
#include "platform/SceneServices.h"
#include "persistence/SaveChecks.h"

class BarragemTechnology : public GenericEnergyProducer {
    VI_COMPONENT(BarragemTechnology)
public:
    static constexpr float kLeastOutflow = 0.1f;
    static constexpr float kBurstEffectsSeconds = 3.0f;  // the effects before the wall breaks
    static constexpr float kWaveSeconds = 15.0f;         // a full reservoir's wave
    static constexpr float kWaveSpeed = 30.0f;           // units a second down the valley (+z)
    static constexpr float kRemovalDelay = 0.5f, kRemovalTimer = 5.0f;

    bool rompendo = false;         // bursting
    int32_t waterWheelAmount = 0;  // water wheels bought for the dam

    // The producer's record, then rompendo, waterWheelAmount and each wheel slot shown.
    template <class V>
    static void SaveRecord(V& v) {
        GenericEnergyProducer::SaveRecord(v);
        v.Bool("rompendo", &BarragemTechnology::rompendo);
        v.Int32("waterWheelAmount", &BarragemTechnology::waterWheelAmount, {SaveChecks::Parts});
        v.Bools("waterWheel", SaveFields::Computed{[](const BarragemTechnology& d) { return d.WheelSlotsShown(); },
                                                   [](BarragemTechnology& d, const std::vector<bool>& shown) {
                                                       d.ShowWheelSlots(shown);
                                                   }});
    }
    SaveRecordKind SaveKind() const override { return SaveRecordKind::Dam; }
    void OnSaveRecordRead() override;
    std::vector<bool> WheelSlotsShown() const;
    // Shows or hides each of the first slots.
    void ShowWheelSlots(const std::vector<bool>& shown);
    // Every frame: the reservoir may pass full at any moment.
    BarragemTechnology() { SetUpdateMode(engine::UpdateMode::EveryFrame); }

    // The reservoir's fill (0 … 1.1) and the outflow rate (0.1 … 1).
    float GetWaterLevel() const;
    float GetWaterFlowRate() const;
    // Clamped to 0.1 … 1 and given to the river; the outflow jets show above 0.1 and lengthen with it.
    void SetWaterFlowRate(float value);
    // Shows the next wheel slot; false when every slot has its wheel.
    bool BuyWaterWheel();
    int GetMaxWaterWheelAmount() const { return static_cast<int>(waterWheel.size()); }
    int GetWaterWheelAmount() const { return waterWheelAmount; }
    // The wall's blocks come loose and fall.
    void estouraBarragem();

    void ProduceEnergy() override;
    // The dam's destruction: a notice, the panel closed, the dam removed 5.5 s later (no explosion).
    void CheckHealth() override;

    // Template parts.
    int32_t barragemLevel = 0;                                // 0 can burst, 1 cannot
    std::vector<engine::Ref<engine::GameObject>> waterFlow;   // the outflow jets
    std::vector<engine::Ref<engine::GameObject>> waterWheel;  // wheel places; an active one is an installed wheel
    engine::Ref<engine::GameObject> efeitosEstourar;          // holder of the burst effects
    std::vector<engine::Ref<engine::GameObject>> estoura;     // parts whose children break loose in a burst
    std::string burstClip = "SFX/River/burst";

    void Reflect(engine::FieldVisitor& v) override {
        GenericEnergyProducer::Reflect(v);
        v("barragemLevel", barragemLevel);
        v("waterFlow", waterFlow);
        v("waterWheel", waterWheel);
        v("efeitosEstourar", efeitosEstourar);
        v("estoura", estoura);
        v("burstClip", burstClip);
    }

    // The scene's dam (one a game, once bought) (engine::SceneService<BarragemTechnology>) while enabled.
    void OnEnable() override {
        GenericEnergyProducer::OnEnable();
        engine::SceneService<BarragemTechnology>::Enter(this);
    }
    void OnDisable() override {
        engine::SceneService<BarragemTechnology>::Leave(this);
        GenericEnergyProducer::OnDisable();
    }
    // A new dam stands at the river's dam site.
    void Awake() override;
    void Start() override;
    void Update() override;
    // A dam that leaves the game (not one torn down with its scene) takes its reservoir with it.
    void OnDestroy() override;

private:
    engine::Routine iniciaRompimento();
    engine::Routine Removal();
    bool removed_ = false;
};
