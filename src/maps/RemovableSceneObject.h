// A tree or a rock that the player can clear from a map (made by the map's TerrainGenerator under its
// "Trees" or "Rocks"; its place there is its number). A tap opens its panel, whose Destroy pays for a
// clearing on the map's RockTreeData; while the countdown runs a ring over the object shows the time
// left, and when it is up a copy of the object topples (a tree) or sinks (a rock) with a sound and the
// object itself is gone for good.
//
// Standing, it costs nothing a frame: it sleeps, and only the one being cleared is kept awake.
#pragma once

#include <cstdint>
#include <string>

#include "energy/PObject_Base.h"

class RockTreeData;

class RemovableSceneObject : public PObject_Base {
    VI_COMPONENT(RemovableSceneObject)
public:
    enum class SceneObject : int32_t { Tree = 0, Rock = 1 };
    friend VI_ENUM_MEMBERS(SceneObject, Tree, Rock);

    SceneObject SceneObjectType = SceneObject::Tree;  // template value
    bool removing = false;  // being cleared: taps ignore it

    bool IsTree() const { return SceneObjectType == SceneObject::Tree; }
    // Its number among the map's trees (or rocks).
    int Index() const;
    // The panel's Destroy: pays and starts the clearing; the button sound alone when the money is short,
    // the kind's limit is reached or no slot is free.
    void RemoveThis();
    // Shows the countdown of a clearing that is booked for it.
    void StartRemoveProcess();
    void RemoveCheck();
    // The end of the clearing: a copy falls (or sinks) with the sound and goes after 5 s; the object hides.
    void Remove(const std::string& clip);
    // Where the countdown's icon goes, and the seconds left (-1 once the clearing is over).
    float RemoveObjectFunc();

    void Reflect(engine::FieldVisitor& v) override {
        PObject_Base::Reflect(v);
        v("SceneObjectType", SceneObjectType);
    }
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void EndRemoving();
    engine::Ref<engine::GameObject> removeIcon;
};
