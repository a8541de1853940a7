// Small scenery details (bushes, flowers, pebbles) in groups: the quality says which groups exist, and
// only details within `distance` of the camera are shown. Fewer details cost fewer draws and vertices.
//
// Quality High shows every group, Medium the groups whose name contains "Medium", Low those whose name
// contains "Low", Off none (a group named "Bushes_Low_Medium" shows at Low and Medium, and at High).
// The chosen distance and quality are stored (DetailDistance_Dist, DetailDistance_Quality).
#pragma once

#include <vector>

#include "platform/GameObject.h"
#include "platform/SceneServices.h"

class DetailDistance : public engine::Component {
    VI_COMPONENT(DetailDistance)
public:
    enum class DetailQuality { Off = 0, Low = 1, Medium = 2, High = 3 };
    static constexpr const char* DistanceKey = "DetailDistance_Dist";
    static constexpr const char* QualityKey = "DetailDistance_Quality";

    // Scene fields.
    float distance = 100.0f;
    engine::Ref<engine::GameObject> cameraTransform;  // the camera's object; default: the main camera
    std::vector<engine::Ref<engine::GameObject>> details;  // default: the object's children
    bool map2 = false;
    bool snapToGround = false;  // at start, every detail is put on the ground below it

    // Run-time state.
    int builtIndex = -1;  // the scene it belongs to
    DetailQuality currentQuality = DetailQuality::High;

    void SetDetailDistance(float d);
    void SetDetailQuality(int quality);
    // How many details are shown now (state, tests).
    int ShownCount() const;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    // The loaded map's detail component (engine::SceneService<DetailDistance>) while enabled.
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
};
