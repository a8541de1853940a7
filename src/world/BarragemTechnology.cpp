#include "world/BarragemTechnology.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "catalog/PlaceableObject.h"
#include "catalog/SO_Base.h"
#include "core/GameManager.h"
#include "energy/RodaAroda.h"
#include "input/CameraTouchControl.h"
#include "input/TapOnObject.h"
#include "platform/Audio.h"
#include "platform/Particles.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Time.h"
#include "settings/Localisation.h"
#include "ui/Notification.h"
#include "world/RiverController.h"

namespace {

void ForEachChild(engine::GameObject* go, const auto& fn) {
    if (!go) return;
    for (int i = 0; i < go->childObjectCount(); ++i) fn(go->childObject(i));
}

}  // namespace

std::vector<bool> BarragemTechnology::WheelSlotsShown() const {
    std::vector<bool> shown;
    shown.reserve(waterWheel.size());
    for (const engine::Ref<engine::GameObject>& slot : waterWheel) {
        const engine::GameObject* go = slot.Get();
        shown.push_back(go && go->activeSelf());
    }
    return shown;
}

void BarragemTechnology::ShowWheelSlots(const std::vector<bool>& shown) {
    for (size_t i = 0; i < shown.size() && i < waterWheel.size(); ++i)
        if (engine::GameObject* go = waterWheel[i].Get()) go->SetActive(shown[i]);
}

void BarragemTechnology::OnSaveRecordRead() {
    GenericEnergyProducer::OnSaveRecordRead();
    waterWheelAmount = std::clamp(waterWheelAmount, 0, GetMaxWaterWheelAmount());
    if (rompendo) {
        // Saved during its burst: the river comes back full, without the dam, which goes once it runs.
        RiverController::SaveState water = RiverController::Current();
        water.currentFill = 1.0f;
        water.lvlBarragem = -2;
        water.lockFill = false;
        RiverController::Apply(water);
        if (engine::GameObject* effects = efeitosEstourar.Get()) effects->SetActive(false);
        Health = 0.0f;
    }
}

void BarragemTechnology::Awake() {
    GenericEnergyProducer::Awake();
    const RiverController* river = engine::SceneService<RiverController>::Get();
    if (const engine::GameObject* site = river ? river->damSite.Get() : nullptr)
        transform().SetPositionAndRotation(site->transform().position(), site->transform().rotation());
}

void BarragemTechnology::Start() {
    RiverController::SaveState water = RiverController::Current();
    // A dam saved during its burst is on its way out: the river stays without one.
    if (!rompendo) {
        water.lvlBarragem = barragemLevel;
        RiverController::Apply(water);
    }
    // A dam just bought stands at its site, which may lie outside the view it was bought from: the view
    // goes there, so that the player sees it.
    if (GetComponent<PlaceableObject>() && !loadSaveGame)
        if (CameraTouchControl* view = engine::SceneService<CameraTouchControl>::Get()) {
            const glm::vec3 site = transform().position();
            view->JumpTo({site.x, site.z});
        }
    // A new level-0 dam comes with one wheel; a loaded dam keeps the wheels it had.
    if (barragemLevel == 0 && waterWheelAmount == 0) BuyWaterWheel();
    SetWaterFlowRate(water.vazaoBarragem);
    GenericEnergyProducer::Start();
}

void BarragemTechnology::Update() {
    // The reservoir rises whichever map is shown: the dam bursts also while the player is on the island.
    if (barragemLevel == 0 && !rompendo && Health > 0.0f && Health != kExploding && GetWaterLevel() > 1.0f) {
        rompendo = true;
        StartRoutine(iniciaRompimento());
    }
    GenericEnergyProducer::Update();
}

void BarragemTechnology::OnDestroy() {
    const engine::Ref<PObject_Base> self(this);
    const bool listed = std::find(GameManager::GameBuildings.begin(), GameManager::GameBuildings.end(), self) !=
                        GameManager::GameBuildings.end();
    if (removed_ || !listed) {
        RiverController::SaveState water = RiverController::Current();
        if (water.lvlBarragem != -1) {
            water.lvlBarragem = -1;
            water.currentBFill = 0.0f;
            water.lockFill = false;
            RiverController::Apply(water);
        }
    }
    GenericEnergyProducer::OnDestroy();
}

float BarragemTechnology::GetWaterLevel() const { return RiverController::Current().currentBFill; }
float BarragemTechnology::GetWaterFlowRate() const { return RiverController::Current().vazaoBarragem; }

void BarragemTechnology::SetWaterFlowRate(float value) {
    value = std::isfinite(value) ? std::clamp(value, kLeastOutflow, 1.0f) : 1.0f;
    RiverController::SaveState water = RiverController::Current();
    water.vazaoBarragem = value;
    RiverController::Apply(water);
    for (const engine::Ref<engine::GameObject>& jet : waterFlow) {
        engine::GameObject* go = jet.Get();
        if (!go) continue;
        go->SetActive(value > kLeastOutflow);
        const glm::vec3 s = go->transform().localScale();
        go->transform().SetLocalScale({s.x, s.y, 0.5f + 1.5f * value});
    }
}

bool BarragemTechnology::BuyWaterWheel() {
    for (const engine::Ref<engine::GameObject>& slot : waterWheel) {
        engine::GameObject* go = slot.Get();
        if (!go || go->activeSelf()) continue;
        go->SetActive(true);
        ++waterWheelAmount;
        Wake();
        return true;
    }
    return false;
}

void BarragemTechnology::ProduceEnergy() {
    capacity = RecordProduction() * static_cast<float>(waterWheelAmount) * (GetWaterLevel() + 0.1f);
    Wake();
    SendEnergy(capacity);
    TotalEnergyProduced += capacity;
    DealDamage();
}

void BarragemTechnology::estouraBarragem() {
    // The dam's own box (its tap target) would hold the falling blocks inside it.
    if (auto* box = GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
    for (const engine::Ref<engine::GameObject>& part : estoura)
        ForEachChild(part.Get(), [](engine::GameObject* block) {
            if (!block->GetComponent<engine::Collider>()) {
                auto* collider = block->AddComponent<engine::MeshCollider>();
                collider->SetConvex(true);
            }
            if (auto* spin = block->GetComponent<RodaAroda>()) engine::Destroy(spin);
            if (!block->GetComponent<engine::Rigidbody>()) block->AddComponent<engine::Rigidbody>()->SetMass(40.0f);
        });
}

engine::Routine BarragemTechnology::iniciaRompimento() {
    // The effects and the sound only where the player sees the dam (its children are hidden on the island).
    if (engine::GameObject* effects = efeitosEstourar.Get(); effects && CurrentActiveObject()) {
        effects->SetActive(true);
        for (engine::ParticleSystem* ps : effects->GetComponentsInChildren<engine::ParticleSystem>(true)) ps->Play();
    }
    if (CurrentActiveObject() && !burstClip.empty()) {
        auto* sound = gameObject()->AddComponent<engine::AudioSource>();
        sound->playOnAwake = false;
        sound->spatialBlend = 0.7f;
        sound->maxDistance = 600.0f;
        sound->clip = burstClip;
        sound->Play();
    }
    co_await engine::WaitSeconds(kBurstEffectsSeconds);

    estouraBarragem();
    if (engine::Transform* water = transform().Find("Agua")) water->gameObject()->SetActive(false);
    co_await engine::NextFrame();

    RiverController::SaveState water = RiverController::Current();
    water.lockFill = true;
    RiverController::Apply(water);
    for (const engine::Ref<engine::GameObject>& jet : waterFlow)
        if (engine::GameObject* go = jet.Get(); go && go->transform().parent()) go->transform().parent()->gameObject()->SetActive(false);
    // The reservoir runs out down the valley, its front destroying what it passes. The wave's water is the
    // loaded valley's: while the island is shown only the fill runs out, and a valley loaded during the
    // wave shows it from where the fill has got to.
    engine::Ref<RiverController> shown;
    glm::vec3 rest(0.0f);
    float t = water.currentBFill;
    while (true) {
        RiverController* river = engine::SceneService<RiverController>::Get();
        engine::GameObject* lake = river ? river->aguaBarrada.Get() : nullptr;
        if (river && shown.Get() != river) {
            shown = river;
            ForEachChild(lake, [](engine::GameObject* child) { child->SetActive(true); });
            rest = lake ? lake->transform().position() : glm::vec3(0.0f);
            river->waveRunning = true;
            river->waveStartZ = river->GetFloodLevels().damFrontZ;
            // A valley shown during the wave: its front has already run this far.
            if (lake) lake->transform().Translate({0.0f, 0.0f, kWaveSpeed * kWaveSeconds * (water.currentBFill - t)});
        }
        const float dt = engine::Time::deltaTime();
        t -= dt / kWaveSeconds;
        if (t <= 0.0f) break;
        RiverController::SaveState now = RiverController::Current();
        now.currentBFill = t;
        RiverController::Apply(now);
        if (lake) lake->transform().Translate({0.0f, 0.0f, kWaveSpeed * dt});
        co_await engine::NextFrame();
    }

    if (RiverController* river = shown.Get(); river && engine::SceneService<RiverController>::Get() == river) {
        river->waveRunning = false;
        river->waveStartZ = -std::numeric_limits<float>::infinity();
        if (engine::GameObject* l = river->aguaBarrada.Get()) {
            const glm::vec3 p = l->transform().position();
            l->transform().SetPosition({rest.x, p.y, rest.z});
            ForEachChild(l, [](engine::GameObject* child) { child->SetActive(false); });
        }
    }
    water = RiverController::Current();
    water.currentFill = 1.0f;
    water.currentBFill = 0.0f;  // run out to the last drop
    water.lvlBarragem = -1;
    water.lockFill = false;
    RiverController::Apply(water);
    if (engine::GameObject* effects = efeitosEstourar.Get()) effects->SetActive(false);
    Health = 0.0f;
    CheckHealth();
}

void BarragemTechnology::CheckHealth() {
    if (Health > 0.0f || Health == kExploding) return;
    AnnounceDestroyed(build ? build->GetName() : gameObject()->name());
    removed_ = true;
    StartRoutine(Removal());
    Health = kExploding;
}

engine::Routine BarragemTechnology::Removal() {
    co_await engine::WaitSeconds(kRemovalDelay + kRemovalTimer);
    std::erase(GameManager::GameBuildings, engine::Ref<PObject_Base>(this));
    engine::Destroy(gameObject());
}
