// GenericEnergyTechnology: energy flow, health, damage, repair, the explosion, the flood test, the loop
// sound and the node's save record. (Ports, links and cables are in GenericEnergyTechnology.cpp.)
#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <typeinfo>

#include "catalog/SO_Base.h"
#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "energy/GenericEnergyTechnology.h"
#include "input/TapOnObject.h"
#include "persistence/SaveBytes.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Device.h"
#include "platform/Particles.h"
#include "platform/Random.h"
#include "platform/ui/RectTransform.h"
#include "settings/Localisation.h"
#include "ui/Notification.h"
#include "world/BarragemTechnology.h"
#include "world/RiverController.h"

namespace {

constexpr float kNoOverload = 0.2f;      // the overload step of a node whose stock is within 20 % of its capacity
constexpr float kStepGrowth = 0.5f;
constexpr float kSignHeight = 7.0f;      // the sign floats this far above the building
constexpr float kExplosionRange = 250.0f;
constexpr float kHumRange = 50.0f;
constexpr double kDestroyDelay = 0.5;    // from the explosion to the building's removal
constexpr double kExplosionLife = 5.0;   // from the removal to the explosion object's removal

// Hosts the explosion's routine on the explosion object when the scene has no tap controller.
class ExplosionHost final : public engine::Component {
    VI_COMPONENT(ExplosionHost)
};

engine::Routine ExplosionSequence(engine::Ref<engine::GameObject> building, engine::Ref<engine::GameObject> explosion) {
    co_await engine::WaitSeconds(kDestroyDelay);
    if (engine::GameObject* b = building.Get()) engine::Destroy(b);
    co_await engine::WaitSeconds(kExplosionLife);
    if (engine::GameObject* e = explosion.Get()) engine::Destroy(e);
}

// The first particle system below the building's own object (the root itself is not moved away).
engine::ParticleSystem* FirstChildParticleSystem(const engine::GameObject* building) {
    for (int i = 0; i < building->childObjectCount(); ++i)
        if (auto* ps = building->childObject(i)->GetComponentInChildren<engine::ParticleSystem>()) return ps;
    return nullptr;
}

std::string NameOf(const PObject_Base& building) {
    return building.build ? building.build->GetName() : building.gameObject()->name();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Catalog figures

const SO_Build* GenericEnergyTechnology::BuildRecord() const { return dynamic_cast<const SO_Build*>(build); }

float GenericEnergyTechnology::RecordProduction() const {
    const SO_Build* record = BuildRecord();
    return record ? GameManager::GetProductionPerSecond(record->EnergyType, record->Level) : 0.0f;
}

float GenericEnergyTechnology::RecordDamageFactor() const {
    const SO_Build* record = BuildRecord();
    return GameManager::GetDamagePerSecond(record ? record->Level : GameManager::BuildLevel::Small);
}

float GenericEnergyTechnology::OverloadStep(float waiting, float capacity) {
    // The step is 0.2 + 0.5 k for the least k with waiting <= (0.2 + 0.5 k) × capacity. Compared in tenths
    // (10 × waiting against (2 + 5 k) × capacity), which is exact in double precision, so a stock of exactly
    // 20 %, 70 %, 120 % … of the capacity takes the lower step (counting up 0.2f + 0.5f + … in single
    // precision would put exactly 70 % and 120 % a step higher). Direct rather than counted, a stock far
    // beyond the capacity takes no time, and without a capacity nothing can be over it.
    if (!(capacity > 0.0f)) return kNoOverload;
    const double w = 10.0 * static_cast<double>(waiting);
    const double c = capacity;
    if (!(w > 2.0 * c)) return kNoOverload;  // also a stock that is not a number
    if (!std::isfinite(w / c)) return std::numeric_limits<float>::max();
    double k = std::max(1.0, std::ceil((w / c - 2.0) / 5.0));
    // The division may round k one off either way; past 2^52 a step of 1 no longer changes k, so the
    // corrections are counted.
    for (int i = 0; i < 4 && w > (2.0 + 5.0 * k) * c; ++i) k += 1.0;
    for (int i = 0; i < 4 && k > 1.0 && !(w > (2.0 + 5.0 * (k - 1.0)) * c); ++i) k -= 1.0;
    return static_cast<float>(kNoOverload + kStepGrowth * k);
}

// ---------------------------------------------------------------------------------------------------
// Flow

void GenericEnergyTechnology::SendEnergy() {
    if (EnergyReceived > 0.0f) {
        if (!BuildRecord()) return;  // a node without a building record cannot send
        const float c = RecordProduction();
        capacity = c;
        float send;
        if (EnergyReceived >= c) {
            send = c;
            EnergyReceived -= c;
        } else {
            send = EnergyReceived;
            EnergyReceived = 0.0f;
        }
        SendEnergy(send);
        DealDamage();
        Wake();
    } else if (typeid(*this) == typeid(GenericEnergyTechnology)) {
        capacity = 0.0f;  // an idle transformer; other nodes keep theirs
        Wake();
    }
}

void GenericEnergyTechnology::SendEnergy(float amount) {
    const size_t ports = std::min(OutputConnection.size(), OutputCableConnector.size());
    int linked = 0;
    for (size_t i = 0; i < ports; ++i)
        if (Linked(OutputConnection[i]) && OutputConnection[i]->IsEnergyNode()) ++linked;
    if (linked == 0) {
        ReceiveEnergy(amount);  // nowhere to go: it waits here again
        return;
    }
    const float share = amount / static_cast<float>(linked);
    for (size_t i = 0; i < ports; ++i) {
        if (!Linked(OutputConnection[i]) || !OutputConnection[i]->IsEnergyNode()) continue;
        TotalEnergySent += share;
        static_cast<GenericEnergyTechnology*>(OutputConnection[i].Get())->ReceiveEnergy(share);
    }
}

float GenericEnergyTechnology::GetExtraEnergy() {
    const float c = RecordProduction();
    capacity = c;
    Wake();
    return std::max(EnergyReceived - c, 0.0f);
}

float GenericEnergyTechnology::GetOutputPerTick() const { return GetInputPerTick(); }

float GenericEnergyTechnology::GetInputPerTick() const {
    if (summing_) return 0.0f;  // a loop in the network: this node is already being counted
    summing_ = true;
    float sum = 0.0f;
    const size_t ports = std::min(InputConnection.size(), InputCableConnector.size());
    for (size_t i = 0; i < ports; ++i)
        if (Linked(InputConnection[i]) && InputConnection[i]->IsEnergyNode())
            sum += static_cast<const GenericEnergyTechnology*>(InputConnection[i].Get())->GetOutputPerTick();
    summing_ = false;
    return sum;
}

// ---------------------------------------------------------------------------------------------------
// Health

void GenericEnergyTechnology::DealDamage() {
    CheckHealth();
    if (Health == kExploding) return;
    Wake();

    const float b = OverloadStep(EnergyReceived, capacity);
    Health -= b * RecordDamageFactor();

    if (b == kNoOverload && AutoRepairEnabled) {
        const float missing = 100.0f - Health;
        if (missing >= 1.0f && GameManager::Money >= missing && Repair(missing))
            GameManagerClasses::RemoveMoney(std::trunc(missing), true);
    }

    if (b > kNoOverload) {
        if (!currentSign) {
            currentBuildSign = TapOnObject::BuildSign::Overload;
            TapOnObject* tap = tapOnObject.Get();
            currentSign = tap ? tap->InstantiateSign(TapOnObject::BuildSign::Overload)
                              : engine::GameObject::Create("Overload Sign");
            const std::string name = NameOf(*this);
            Notification::Send(notification.Get(),
                               Localisation::Choose(name + " está sobrecarregado", name + " is overloaded",
                                                    name + " está sobrecargado"),
                               Notification::Type::Alert, build ? build->GetIcon() : nullptr);
        }
    } else if (currentBuildSign == TapOnObject::BuildSign::Overload) {
        if (engine::GameObject* sign = currentSign.Get()) engine::Destroy(sign);
        currentSign.Reset();
    }
}

void GenericEnergyTechnology::AnnounceDestroyed(const std::string& name) {
    Notification::Send(notification.Get(),
                       Localisation::Choose(name + " foi destruido", name + " was destroyed", name + " ha sido destruido"),
                       Notification::Type::Error, build ? build->GetIcon() : nullptr);
    if (TapOnObject* tap = tapOnObject.Get(); tap && tap->currentObj_Open == this) tap->CloseUI();
    if (engine::GameObject* sign = currentSign.Get()) engine::Destroy(sign);
    currentSign.Reset();
}

void GenericEnergyTechnology::CheckHealth() {
    if (Health > 0.0f) return;

    AnnounceDestroyed(NameOf(*this));

    engine::GameObject* explosion = engine::GameObject::Create("Explosion VFX-SFX");
    if (CurrentActiveObject()) {
        engine::Random::InitState(engine::Device::Now().millisecond);
        const int which = engine::Random::Range(1, 3);
        auto* sound = explosion->AddComponent<engine::AudioSource>();
        sound->playOnAwake = false;
        sound->loop = false;
        sound->spatialBlend = 1.0f;
        sound->rolloffMode = engine::AudioRolloffMode::Linear;
        sound->maxDistance = kExplosionRange;
        sound->dopplerLevel = 0.0f;
        sound->clip = "SFX/Explosao/" + std::to_string(which);
        sound->Play();
    }
    if (engine::ParticleSystem* particles = FirstChildParticleSystem(gameObject())) {
        const engine::Transform* holder = particles->transform().parent();
        explosion->transform().SetPosition(holder->position());
        explosion->transform().SetLocalScale(holder->localScale());
        particles->transform().SetParent(&explosion->transform());
        particles->Play();
    }

    engine::Component* host = tapOnObject.Get();
    if (!host || !host->isActiveAndEnabled()) host = explosion->AddComponent<ExplosionHost>();
    host->StartRoutine(ExplosionSequence(gameObject(), explosion));
    Health = kExploding;
    Wake();
}

void GenericEnergyTechnology::Explode() {
    if (Health == kExploding) return;
    Health = 0.0f;
    Wake();
}

bool GenericEnergyTechnology::Repair(float value) {
    if (!(Health > 0.0f) || Health == kExploding) return false;
    Health = std::clamp(Health + value, 0.0f, 100.0f);
    Wake();
    return true;
}

float GenericEnergyTechnology::GetRepairPrice() const { return build ? build->GetPrice() * 5.0f / 100.0f : 0.0f; }

bool GenericEnergyTechnology::RepairForMoney() {
    const float price = GetRepairPrice();
    if (GameManager::Money < price || !(Health < 100.0f)) return false;
    if (!Repair(5.0f)) return false;
    GameManagerClasses::RemoveMoney(std::trunc(price));
    return true;
}

void GenericEnergyTechnology::EnableAutoRepair(bool enable) {
    if (const SO_Build* record = BuildRecord(); record && record->GetAutoRepair()) AutoRepairEnabled = enable;
}

// ---------------------------------------------------------------------------------------------------
// Flood test, sign and sound

void GenericEnergyTechnology::DestroyOnHighWaterLevel() {
    if (builtMapIndex != 2) return;
    const RiverController* river = engine::SceneService<RiverController>::Get();
    if (!river || GameManagerClasses::IsEqualOrSubClass<BarragemTechnology>(this)) return;
    const RiverController::FloodLevels water = river->GetFloodLevels();
    const glm::vec3 p = transform().position();
    if (water.riverSurface >= p.y + 2.0f && Health != kExploding) {
        Health = 0.0f;
        CheckHealth();
    }
    // The reservoir's front destroys what it passes, downstream of where it set off, only while the burst
    // wave runs down the valley.
    if (water.damLevel != -1 && water.waveRunning && water.damFrontZ > p.z && p.z > water.waveStartZ &&
        Health != kExploding) {
        Health = 0.0f;
        CheckHealth();
    }
}

void GenericEnergyTechnology::PlaceSign() {
    engine::GameObject* sign = currentSign.Get();
    const engine::Camera* camera = engine::Camera::main();
    if (!sign || !camera) return;
    const glm::vec3 anchor = transform().position() + glm::vec3(0.0f, kSignHeight, 0.0f);
    const glm::vec3 screen = camera->WorldToScreenPoint(anchor);
    const float distance = glm::distance(camera->transform().position(), transform().position());
    const float scale = std::clamp((distance / -70.0f + 2.0f) / 3.0f, 0.2f, 0.5f);
    // Set only on change: an interface element's setter asks for a new layout.
    if (engine::RectTransform* rect = engine::RectTransform::Of(sign)) {
        if (rect->position() != glm::vec2(screen)) rect->SetPosition(glm::vec2(screen));
        if (rect->localScale() != glm::vec2(scale)) rect->SetLocalScale(scale);
    } else {
        sign->transform().SetPosition({screen.x, screen.y, 0.0f});
        sign->transform().SetLocalScale(glm::vec3(scale));
    }
}

void GenericEnergyTechnology::EnsureAudioSource() {
    auto* sound = gameObject()->AddComponent<engine::AudioSource>();
    sound->playOnAwake = false;
    sound->loop = true;
    sound->spatialBlend = 1.0f;
    sound->rolloffMode = engine::AudioRolloffMode::Linear;
    sound->maxDistance = kHumRange;
    sound->dopplerLevel = 0.0f;
    sound->clip = buildingAudioClip;
    // A building hidden before its player existed keeps it off, as hiding does.
    if (!childState) sound->SetEnabled(false);
    audioSource = sound;
    soundApplied_ = SoundState::Unknown;
}

void GenericEnergyTechnology::UpdateLoopSound() {
    const SoundState wanted = capacity == 0.0f ? SoundState::Stopped : SoundState::Playing;
    if (wanted == soundApplied_) return;
    if (!audioSource) EnsureAudioSource();
    engine::AudioSource* sound = audioSource.Get();
    // A player that is off (a hidden building) is left alone until EnableObject switches it on again.
    if (sound && sound->enabled()) Sound();
    soundApplied_ = wanted;
}

void GenericEnergyTechnology::Sound() {
    engine::AudioSource* sound = audioSource.Get();
    if (!sound) return;
    if (capacity == 0.0f) {
        if (sound->isPlaying()) sound->Stop();
    } else if (!sound->isPlaying()) {
        sound->Play();
    }
}

// ---------------------------------------------------------------------------------------------------
// Save record

void GenericEnergyTechnology::OnSaveRecordRead() {
    PObject_Base::OnSaveRecordRead();
    // Saved in the half second of its explosion: the explosion runs again rather than leaving a building
    // that nothing can damage, repair or remove.
    if (Health == kExploding) Health = 0.0f;
    Wake();
}
