/*
 * Carries one tree or rock through its clearing, from the payment to the falling copy. RemoveThis
 * books a slot on RockTreeData, which owns the time left; while removing is set, Update reads that
 * time each frame and draws it on the icon. When the time is up RockTreeData calls Remove, which
 * leaves a copy to the Fall routine and hides the object. Slots know the object only by its
 * sibling index, so the order of its siblings must not change.
 */
#include "maps/RemovableSceneObject.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>

#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "input/TapOnObject.h"
#include "maps/RockTreeData.h"
#include "maps/TerrainGenerator.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Routine.h"
#include "platform/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/UIPanelItem.h"

namespace {

// Length of each phase: a tree turns over for 2 s and then sinks for 2 s, a rock only sinks.
constexpr float kFallSeconds = 2.0f;
// Counted from the start of the fall: a tree stays about 1 s after sinking, a rock about 3 s.
constexpr float kCopyLifetime = 5.0f;

// What is left of a cleared tree or rock: it turns over (a tree) and then sinks 10 units into the ground.
engine::Routine Fall(engine::Ref<engine::GameObject> copy, bool tree) {
    engine::GameObject* go = copy.Get();
    if (!go) co_return;
    const glm::vec3 start = go->transform().eulerAngles();
    glm::vec3 target = start;
    const float tilt = engine::Random::Range(0.0f, 90.0f);
    // A quarter turn about x or z, either way, with a random tilt of up to 90 degrees about the
    // other axis.
    switch (engine::Random::Range(0, 4)) {
        case 0: target.x += 90.0f, target.z -= tilt; break;
        case 1: target.x -= 90.0f, target.z += tilt; break;
        case 2: target.z += 90.0f, target.x -= tilt; break;
        default: target.z -= 90.0f, target.x += tilt; break;
    }
    float waited = 0.0f;
    if (tree)
        for (float t = 0.0f; t < kFallSeconds; t += engine::Time::deltaTime()) {
            // The handle is resolved again after each wait, because the copy may be destroyed
            // between frames and the old pointer would dangle.
            if (!(go = copy.Get())) co_return;
            go->transform().SetEulerAngles(glm::mix(start, target, t / kFallSeconds));
            co_await engine::NextFrame();
            waited += engine::Time::deltaTime();
        }
    if (!(go = copy.Get())) co_return;
    const glm::vec3 from = go->transform().position(), to = from - glm::vec3(0.0f, 10.0f, 0.0f);
    for (float t = 0.0f; t < kFallSeconds; t += engine::Time::deltaTime()) {
        if (!(go = copy.Get())) co_return;
        go->transform().SetPosition(glm::mix(from, to, t / kFallSeconds));
        co_await engine::NextFrame();
        waited += engine::Time::deltaTime();
    }
    co_await engine::WaitSeconds(std::max(0.0f, kCopyLifetime - waited));
    if ((go = copy.Get())) engine::Destroy(go);
}

}  // namespace

void RemovableSceneObject::Awake() { SetUpdateMode(engine::UpdateMode::WhenWoken); }

int RemovableSceneObject::Index() const { return transform().GetSiblingIndex(); }

void RemovableSceneObject::RemoveThis() {
    const int map = GameManager::CurrentMapIndex;
    const float price = RockTreeData::PriceOf(map, IsTree());
    RockTreeData* data = engine::SceneService<RockTreeData>::Get();
    // The order matters: the money is tested before StartRemoving, so a player who is short books
    // no slot. The price was read earlier still, because a booking raises the percentage it is
    // computed from, and RemoveMoney must charge the old price.
    if (!data || GameManager::Money < static_cast<double>(price) || !data->StartRemoving(Index(), IsTree())) {
        GameManagerClasses::PlayButtonSound();
        return;
    }
    StartRemoveProcess();
    if (TapOnObject* tap = engine::SceneService<TapOnObject>::Get()) tap->CloseUI();
    GameManagerClasses::RemoveMoney(static_cast<double>(price));
}

void RemovableSceneObject::StartRemoveProcess() {
    removing = true;
    KeepAwake(true);
    // ApplyCurrentMap can bring an object here again while its countdown is showing; the icon it
    // has is then kept.
    if (!removeIcon)
        if (TapOnObject* tap = engine::SceneService<TapOnObject>::Get()) removeIcon = engine::Ref<engine::GameObject>(tap->InstantiateRemovalIcon());
    RemoveObjectFunc();
}

// Picks up a countdown booked earlier, after a load or a map start. A hidden object is passed
// over.
void RemovableSceneObject::RemoveCheck() {
    const RockTreeData* data = engine::SceneService<RockTreeData>::Get();
    if (data && gameObject()->activeSelf() && data->ImBeingRemoved(Index(), IsTree())) StartRemoveProcess();
}

float RemovableSceneObject::RemoveObjectFunc() {
    const RockTreeData* data = engine::SceneService<RockTreeData>::Get();
    if (!data) return -1.0f;
    const float left = data->GetRemoveTime(Index(), IsTree(), false);
    const float total = data->GetRemoveTime(Index(), IsTree(), true);
    engine::GameObject* icon = removeIcon.Get();
    const engine::Camera* camera = engine::Camera::main();
    if (!icon || !camera) return left;
    const glm::vec3 at = transform().position() + glm::vec3(0.0f, IsTree() ? 10.0f : 0.0f, 0.0f);
    const glm::vec3 screen = camera->WorldToScreenPoint(at);
    // Size by distance: at 35 units the factor is 1.5, clamped to 1; at 105 it is 0.5; from 140 on
    // it is 0 and the icon is hidden. A point behind the camera (z not above 0) hides it too.
    const float factor = 2.0f - glm::distance(camera->transform().position(), transform().position()) / 70.0f;
    const bool show = factor > 0.0f && screen.z > 0.0f;
    if (icon->activeSelf() != show) icon->SetActive(show);
    if (engine::RectTransform* rect = engine::RectTransform::Of(icon); rect && show) {
        rect->SetPosition(glm::vec2(screen));
        rect->SetLocalScale(std::clamp(factor, 0.5f, 1.0f));
    }
    // The ring fills as time passes: with 15 s left of 60 it stands at 0.75. The test of total
    // avoids a division by zero.
    if (left != -1.0f && total > 0.0f) {
        if (engine::Transform* t = icon->transform().Find("Value"))
            if (auto* text = t->gameObject()->GetComponent<engine::Text>()) text->SetText(GameManagerClasses::FormatTime(left));
        if (engine::Transform* t = icon->transform().Find("Fill"))
            if (auto* ring = t->gameObject()->GetComponent<engine::Image>()) ring->fillAmount = 1.0f - left / total;
    }
    return left;
}

void RemovableSceneObject::Update() {
    if (!removing) {
        KeepAwake(false);
        return;
    }
    // The exact comparison works because -1 is returned as a constant when no slot is found. A
    // time of 0 still counts as running until RockTreeData frees the slot.
    if (RemoveObjectFunc() == -1.0f) EndRemoving();
}

void RemovableSceneObject::EndRemoving() {
    removing = false;
    KeepAwake(false);
    if (engine::GameObject* icon = removeIcon.Get()) engine::Destroy(icon);
    removeIcon = {};
    if (TapOnObject* tap = engine::SceneService<TapOnObject>::Get())
        if (::UIPanelItem* panel = tap->Panel()) panel->RefreshData();
}

// Remove deactivates the object, so the icon must go here: Update no longer runs to end the
// countdown.
void RemovableSceneObject::OnDisable() {
    if (engine::GameObject* icon = removeIcon.Get()) engine::Destroy(icon);
    removeIcon = {};
    removing = false;
}

void RemovableSceneObject::Remove(const std::string& clip) {
    // The copy: the object's own mesh at its place, with its sound.
    const RockTreeData* data = engine::SceneService<RockTreeData>::Get();
    const engine::GameObject* ground = data ? data->terrain.Get() : nullptr;
    const TerrainGenerator* terrain = ground ? ground->GetComponent<TerrainGenerator>() : nullptr;
    GameManager* host = engine::SceneService<GameManager>::Get();
    // Without a mesh or a GameManager there is no copy and no sound; the object is just hidden.
    if (auto mesh = terrain ? terrain->PieceMesh(IsTree(), Index()) : nullptr; mesh && host) {
        engine::GameObject* copy = engine::GameObject::Create(gameObject()->name() + " (falling)");
        copy->transform().SetPosition(transform().position());
        copy->AddComponent<engine::MeshFilter>()->SetMesh(mesh);
        copy->AddComponent<engine::MeshRenderer>()->group = engine::RenderGroup::Scenery;
        auto* sound = copy->AddComponent<engine::AudioSource>();
        sound->clip = clip;
        sound->spatialBlend = 1.0f;
        sound->volume = 0.3f;
        sound->maxDistance = 40.0f;
        sound->rolloffMode = engine::AudioRolloffMode::Linear;
        sound->Play();
        // The routine runs on the GameManager because this object is deactivated right after.
        host->StartRoutine(Fall(engine::Ref<engine::GameObject>(copy), IsTree()));
    }
    gameObject()->SetActive(false);
}
