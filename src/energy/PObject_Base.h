// Base of every object the player places or owns on a map.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/GameObject.h"

class SO_Base;

class PObject_Base : public engine::Component {
    VI_COMPONENT(PObject_Base)
public:
    SO_Base* build = nullptr;  // the catalog record of this building

    // Start and Update are the component's own hooks.
    virtual void EnableObject(bool /*enable*/) {}
    // Leaves the game's building list.
    void OnDestroy() override;
    virtual std::vector<uint8_t> GetDataToSave() { return {}; }
    virtual int LoadSavedData(const std::vector<uint8_t>& /*data*/, int index) { return index; }
};
