// The dam: a producer fed by the valley's reservoir. The river work gives it its behaviour; its save
// record is the producer's, then whether it is bursting, the wheels bought and each wheel slot shown.
#pragma once

#include <cstdint>
#include <vector>

#include "energy/GenericEnergyProducer.h"
#include "platform/SceneServices.h"
#include "persistence/SaveChecks.h"

class BarragemTechnology : public GenericEnergyProducer {
    VI_COMPONENT(BarragemTechnology)
public:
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
    // Updated every frame until the river work, which will drive it, says what it reacts to.
    BarragemTechnology() { SetUpdateMode(engine::UpdateMode::EveryFrame); }

    // Template parts.
    int32_t barragemLevel = 0;                                // 0 can burst, 1 cannot
    std::vector<engine::Ref<engine::GameObject>> waterFlow;   // the outflow jets
    std::vector<engine::Ref<engine::GameObject>> waterWheel;  // wheel places; an active one is an installed wheel
    engine::Ref<engine::GameObject> efeitosEstourar;          // holder of the burst effects
    std::vector<engine::Ref<engine::GameObject>> estoura;     // parts whose children break loose in a burst

    void Reflect(engine::FieldVisitor& v) override {
        GenericEnergyProducer::Reflect(v);
        v("barragemLevel", barragemLevel);
        v("waterFlow", waterFlow);
        v("waterWheel", waterWheel);
        v("efeitosEstourar", efeitosEstourar);
        v("estoura", estoura);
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
};
