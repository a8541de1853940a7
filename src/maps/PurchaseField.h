// The land plots of both maps that the player can buy. The land work gives it its behaviour; the save file
// keeps which plots were bought already (one flag per plot of each map's list, no counts: the lists are
// the content's).
#pragma once

#include <cstdint>
#include <vector>

#include "persistence/SaveFile.h"
#include "platform/GameObject.h"
#include "platform/SceneServices.h"

struct SaveContext;

class PurchaseField : public engine::Component {
    VI_COMPONENT(PurchaseField)
public:
    std::vector<bool> purchasedTerrains;   // map 1's plots
    std::vector<bool> purchasedTerrains1;  // map 2's plots

    // The land-plot record. Plots the record has no flag for (a file of a build before them) are not bought.
    struct SaveState {
        std::vector<bool> purchasedTerrains, purchasedTerrains1;

        static int Plots1(const SaveSchema& s) { return s.landPlots1; }
        static int Plots2(const SaveSchema& s) { return s.landPlots2; }
        template <class V>
        static void SaveRecord(V& v) {
            v.FixedBools("purchasedTerrains", Plots1, &SaveState::purchasedTerrains);
            v.FixedBools("purchasedTerrains1", Plots2, &SaveState::purchasedTerrains1);
        }
        static SaveState Take(const SaveContext& c);
        void Give(const SaveContext& c) const;
    };

    // Shows the plots bought. The land work fills it in.
    void CheckAlreadyPurchasedFields() {}

    // The scene's land plots (engine::SceneService<PurchaseField>) while enabled.
    void OnEnable() override { engine::SceneService<PurchaseField>::Enter(this); }
    void OnDisable() override { engine::SceneService<PurchaseField>::Leave(this); }
};
