// The land plots of both maps that the player can buy (one in the interface scene). Each map's FieldsData
// hands over that map's plots when the map starts; the flags of both maps live here and in the save
// file (one flag per plot of each map, in the map's plot order).
//
// Land-buying mode (the left menu's land button): an "Unlock" button with the plot's price floats over
// every unbought plot on screen, larger when near. A tap on one buys the plot at once when the money is
// there: its blocker and every fence that no longer borders an unbought plot are hidden, and the mode
// ends. Without the money an error says so and nothing changes. Map travel ends the mode.
//
// The land a player can buy lies around the start land, off the close start view: when the mode starts
// with no button wholly on screen, the view eases out until the nearest one is (the player's own touch or
// wheel stops it). A hint tells a player whose view shows none even from the farthest zoom to move the
// view, or that every plot of the map is bought.
//
// The component stays enabled (the save finds it through its scene service): the mode is a flag, and
// while it is off the component sleeps.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "maps/FieldsData.h"
#include "persistence/SaveFile.h"
#include "platform/GameObject.h"
#include "platform/SceneServices.h"

struct SaveContext;

class PurchaseField : public engine::Component {
    VI_COMPONENT(PurchaseField)
public:
    // Scene fields. The flag counts must hold every plot of each map (the land generator checks it).
    int plots1 = 0;                                // flags kept for map 1's plots
    int plots2 = 0;                                // flags kept for map 2's plots
    engine::Ref<engine::GameObject> toggleButton;  // the left menu's land button
    std::string buttonTemplate = "Templates/UI/PlotButton";
    // A plot's button is in view only clear of these elements' parts (the menus and counters over the world).
    std::vector<std::string> keepClearOf{"MenuFrame/SafeArea", "DayClock/SafeArea"};

    std::vector<bool> purchasedTerrains;   // map 1's plots
    std::vector<bool> purchasedTerrains1;  // map 2's plots
    int currentPurchase = -1;
    int currentMapIndex = -1;  // the map of the last Initialize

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

    // A map's plots, from its FieldsData: shows the ones bought already, ends the mode. A map with more
    // plots than its flags keeps the rest unbought (and says so in the log).
    void Initialize(FieldsData* fields);
    // The land-buying mode.
    bool mode() const { return mode_; }
    void SetMode(bool on);
    void ButtonEnable() { SetMode(!mode_); }
    // Buys plot i of the current map (a plot button's tap).
    void BuyTerrain(int i);
    void ConfirmPurchase();
    void CancelPurchase() { currentPurchase = -1; }
    // Hides the fences of plot fieldId that no longer border an unbought plot of the current map.
    void RemoveFences(int fieldId);
    // Hides the blockers and unneeded fences of every bought plot of the current map.
    void CheckAlreadyPurchasedFields();

    // The current map's plots (as many as it has flags for), their prices and flags.
    int PlotCount() const;
    int Price(int i) const;
    bool Bought(int i) const;
    // Plot i's button: shown, wholly in view (clear of the screen's edges and of the interface), and where a tap lands on it (pixels, bottom-left origin).
    bool ButtonShown(int i) const;
    bool ButtonInView(int i) const;
    // The view is easing out toward the nearest plot's button.
    bool Framing() const { return framing_; }
    glm::vec2 ButtonScreen(int i) const;
    // A point (x, z of a world point) on a plot of the current map not bought yet.
    bool UnboughtAt(glm::vec3 point) const;
    // The current map's plots as its FieldsData lists them (null before a map handed them over).
    const FieldsData* Fields() const { return fields_.Get(); }
    // Size of a plot button at a camera distance.
    static float ButtonScale(float distance);

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    // The scene's land plots (engine::SceneService<PurchaseField>) while enabled.
    void OnEnable() override { engine::SceneService<PurchaseField>::Enter(this); }
    void OnDisable() override { engine::SceneService<PurchaseField>::Leave(this); }

private:
    std::vector<bool>& Flags();
    const std::vector<bool>& Flags() const;
    void PlaceButtons();
    void HideButtons();
    void FillButtonTexts();
    void FrameNearestPlot();
    void Hint(std::string text);
    engine::GameObject* Button(int i) const;

    bool mode_ = false;
    bool framing_ = false;
    engine::Ref<FieldsData> fields_;
    std::vector<engine::Ref<engine::GameObject>> buttons_;
};
