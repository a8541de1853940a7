// A map's land plots (one in each map scene, on the "Land" object the land generator writes): plot i is
// the i-th child of "Terrenos" (its blocker: a box tagged "PlaceableObject" that refuses building and taps
// until the plot is bought), with a price and the fence pieces along its sides (children of "Fences"; a
// piece between two plots is in both lists). At start it fits the blockers and fences to the terrain and
// hands the plots to the interface's PurchaseField as soon as one is there, then sleeps.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/GameObject.h"

class FieldsData : public engine::Component {
    VI_COMPONENT(FieldsData)
public:
    struct Plot {
        int32_t price = 0;
        std::vector<int> fences;  // child indices under "Fences"
        void Reflect(engine::FieldVisitor& v);
    };
    std::vector<Plot> plots;

    // The blocker (area object) of plot i, fence piece j; null when out of range.
    engine::GameObject* Area(int i) const;
    engine::GameObject* Fence(int j) const;
    int PlotCount() const { return static_cast<int>(plots.size()); }

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

private:
    void FitToTerrain();
    static void MergeParts(engine::GameObject& piece);
    engine::GameObject* Child(const char* group, int i) const;
    bool handedOver_ = false;
};
