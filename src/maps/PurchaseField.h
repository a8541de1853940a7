// The land plots of both maps that the player can buy. The land work gives it its behaviour; the save file
// keeps which plots were bought already (one flag per plot of each map's list, no counts: the lists are
// the scene's).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/GameObject.h"
#include "platform/SceneServices.h"

class PurchaseField : public engine::Component {
    VI_COMPONENT(PurchaseField)
public:
    std::vector<bool> purchasedTerrains;   // map 1's plots
    std::vector<bool> purchasedTerrains1;  // map 2's plots

    std::vector<uint8_t> GetDataToSave() const;
    int LoadSavedData(const std::vector<uint8_t>& data, int index);
    // Shows the plots bought. The land work fills it in.
    void CheckAlreadyPurchasedFields() {}

    // The scene's land plots (engine::SceneService<PurchaseField>) while enabled.
    void OnEnable() override { engine::SceneService<PurchaseField>::Enter(this); }
    void OnDisable() override { engine::SceneService<PurchaseField>::Leave(this); }
};
