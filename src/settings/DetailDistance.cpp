/*
 * Shows and hides scenery details by quality group and by distance from the camera. Awake fills
 * the group list, OnEnable passes the stored distance and quality through the two setters, and
 * Start can put the details on the ground. Update then works inside the groups that the quality
 * left switched on. SetDetailQuality sets the active flag of the groups, Update that of their
 * children.
 */
#include "settings/DetailDistance.h"

#include <glm/glm.hpp>

#include "platform/Camera.h"
#include "platform/Physics.h"
#include "platform/Settings.h"

// Visits the scene fields only; builtIndex and currentQuality are set at run time by Awake and
// SetDetailQuality.
void DetailDistance::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("distance", distance);
    v("cameraTransform", cameraTransform);
    v("details", details);
    v("map2", map2);
    v("snapToGround", snapToGround);
}

void DetailDistance::Awake() {
    builtIndex = gameObject()->scene();
    // A list filled in the scene is kept; the children are taken only when it is empty.
    if (details.empty())
        for (int i = 0; i < gameObject()->childObjectCount(); ++i) details.emplace_back(gameObject()->childObject(i));
}

void DetailDistance::Start() {
    if (!snapToGround) return;
    for (const engine::Ref<engine::GameObject>& ref : details) {
        engine::GameObject* group = ref.Get();
        if (!group) continue;
        for (int i = 0; i < group->childObjectCount(); ++i) {
            engine::Transform& t = group->childObject(i)->transform();
            const glm::vec3 p = t.position();
            engine::RaycastHit hit;
            // The ray covers heights 400 down to -400. A hit at 12 puts the detail at 12, a hit at
            // 0.3 puts it at -40, and without a hit it stays where it was.
            if (engine::Physics::Raycast(engine::Ray({p.x, 400.0f, p.z}, {0.0f, -1.0f, 0.0f}), hit, 800.0f))
                // A detail that fell in the sea goes out of sight below the sea floor.
                t.SetPosition({p.x, hit.point.y > 0.5f ? hit.point.y : -40.0f, p.z});
        }
    }
}

void DetailDistance::OnEnable() {
    engine::SceneService<DetailDistance>::Enter(this);
    float d = engine::Settings::GetFloat(DistanceKey, 100.0f);
    // The negated test also catches NaN, which fails every comparison. A stored 0 is kept.
    if (d == -1.0f || !(d >= 0.0f)) d = 100.0f;
    int q = engine::Settings::GetInt(QualityKey, 1);
    if (q == -1) q = 1;
    SetDetailDistance(d);
    SetDetailQuality(q);
}

void DetailDistance::SetDetailDistance(float d) {
    distance = d;
    engine::Settings::SetFloat(DistanceKey, d);
}

void DetailDistance::SetDetailQuality(int quality) {
    engine::Settings::SetInt(QualityKey, quality);
    // The cast is made only for 0 to 3; any other number switches all groups off.
    currentQuality = quality >= 0 && quality <= 3 ? static_cast<DetailQuality>(quality) : DetailQuality::Off;
    for (const engine::Ref<engine::GameObject>& ref : details) {
        engine::GameObject* group = ref.Get();
        if (!group) continue;
        const std::string& name = group->name();
        bool on = false;
        switch (currentQuality) {
            case DetailQuality::High: on = true; break;
            case DetailQuality::Medium: on = name.find("Medium") != std::string::npos; break;
            case DetailQuality::Low: on = name.find("Low") != std::string::npos; break;
            case DetailQuality::Off: on = false; break;
        }
        group->SetActive(on);
    }
}

void DetailDistance::Update() {
    if (!cameraTransform)
        if (engine::Camera* main = engine::Camera::main()) cameraTransform = main->gameObject();
    const engine::GameObject* camObject = cameraTransform.Get();
    const engine::Transform* cam = camObject ? &camObject->transform() : nullptr;
    if (!cam) return;
    const glm::vec3 at = cam->position();
    // Distances are measured along the ground: the camera's height (the zoom) does not hide the details
    // right below it.
    const float reach2 = distance * distance;
    for (const engine::Ref<engine::GameObject>& ref : details) {
        engine::GameObject* group = ref.Get();
        // Children of a switched-off group keep their last flags until the first Update after it
        // is back on.
        if (!group || !group->activeSelf()) continue;
        for (int i = 0; i < group->childObjectCount(); ++i) {
            engine::GameObject* detail = group->childObject(i);
            const glm::vec3 p = detail->transform().position();
            const glm::vec2 d(p.x - at.x, p.z - at.z);
            // Squares are compared to save the root. At distance 100, a detail 60 and 80 away
            // along the two axes gives 3600 + 6400 = 10000 and is still shown.
            const bool near = glm::dot(d, d) <= reach2;
            if (detail->activeSelf() != near) detail->SetActive(near);
        }
    }
}

int DetailDistance::ShownCount() const {
    int n = 0;
    for (const engine::Ref<engine::GameObject>& ref : details) {
        const engine::GameObject* group = ref.Get();
        // Looks up the hierarchy too, so a group under an inactive parent counts as hidden.
        if (!group || !group->activeInHierarchy()) continue;
        for (int i = 0; i < group->childObjectCount(); ++i) n += group->childObject(i)->activeSelf() ? 1 : 0;
    }
    return n;
}

void DetailDistance::OnDisable() {
    engine::SceneService<DetailDistance>::Leave(this);
    engine::Settings::Flush();
}
