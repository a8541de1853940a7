// The placement of a building: lets the player drag a bought building to a free spot and judges the spot.
// The placement work gives it its behaviour; templates already carry it with their placement settings.
#pragma once

#include "platform/GameObject.h"

class PlaceableObject : public engine::Component {
    VI_COMPONENT(PlaceableObject)
public:
    bool placeOnTerrain = true;  // false: a building that stands in the river (the water wheel)
    bool Placed = false;         // the building stands at its final place
    bool staticObject = false;   // a fixed place in the scene: only its validity is judged
    float Rotation = 0.0f;       // wanted yaw in degrees

    void Reflect(engine::FieldVisitor& v) override {
        Component::Reflect(v);
        v("placeOnTerrain", placeOnTerrain);
        v("Placed", Placed);
        v("staticObject", staticObject);
        v("Rotation", Rotation);
    }
};
