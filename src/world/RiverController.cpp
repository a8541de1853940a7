/*
 * Moves the river and reservoir surfaces from two fill fractions and carries those fractions
 * across scene changes and saves. Update asks the rain for its state and hands it to
 * ControlaNivelRio, which changes the fills first and then sets the heights. The static
 * savedRecord stands in for the river while no controller is registered: OnDisable writes it,
 * OnEnable reads it back, and Current and Apply let callers work the same way in both cases.
 */
#include "world/RiverController.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "energy/GenericEnergyTechnology.h"
#include "platform/Log.h"
#include "platform/SceneServices.h"
#include "platform/Time.h"
#include "world/BarragemTechnology.h"
#include "world/Chuva.h"

std::optional<RiverController::SaveState> RiverController::savedRecord;

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float ClampReservoir(float v) { return std::clamp(v, 0.0f, RiverController::kMostReservoir); }

// Writes the transform only when the height differs, so a resting surface is not touched each
// frame.
void SetLocalHeight(engine::GameObject* go, float y) {
    if (!go) return;
    const glm::vec3 p = go->transform().localPosition();
    if (p.y != y) go->transform().SetLocalPosition({p.x, y, p.z});
}

}  // namespace

// Brings the four float values into the ranges the level model expects; a NaN outflow or time
// scale fails the comparisons and becomes the default. The dam level and the lock pass through
// unchanged.
RiverController::SaveState RiverController::SaveState::Mended() const {
    SaveState s = *this;
    s.vazaoBarragem = static_cast<float>(OutflowRate(vazaoBarragem));
    s.fillController = static_cast<float>(FillController(fillController));
    s.currentFill = std::isfinite(currentFill) ? Clamp01(currentFill) : 0.0f;
    s.currentBFill = static_cast<float>(ReservoirFill(std::isfinite(currentBFill) ? currentBFill : 0.0f));
    return s;
}

RiverController::SaveState RiverController::Values() const {
    return SaveState{vazaoBarragem, fillController, currentFill, currentBFill, lvlBarragem, lockFill};
}

void RiverController::Take(const SaveState& s) {
    vazaoBarragem = s.vazaoBarragem;
    fillController = s.fillController;
    currentFill = s.currentFill;
    currentBFill = s.currentBFill;
    lvlBarragem = s.lvlBarragem;
    lockFill = s.lockFill;
}

RiverController::SaveState RiverController::Current() {
    if (const RiverController* river = engine::SceneService<RiverController>::Get()) return river->Values();
    return savedRecord.value_or(SaveState{});
}

// The record is set even when a river is loaded, so a controller enabled later starts from the
// same values.
void RiverController::Apply(const SaveState& water) {
    savedRecord = water;
    if (RiverController* river = engine::SceneService<RiverController>::Get()) river->Take(water);
}

RiverController::SaveState RiverController::SaveState::Take(const SaveContext&) {
    savedRecord = Current();
    return *savedRecord;
}

void RiverController::SaveState::Give(const SaveContext&) const {
    SaveState s = Mended();
    // A bursting dam read earlier left the level at -2: the river comes back without a dam, full, and free
    // to rise and fall (the record of a burst holds the lock the wave had set).
    if (Current().lvlBarragem == -2) {
        // This test reads the water as it stood before the new record, so it has to come ahead of
        // Apply.
        s.lvlBarragem = -1;
        s.currentFill = 1.0f;
        s.lockFill = false;
    }
    if (!engine::SceneService<BarragemTechnology>::Get()) {
        // With no dam to hold it, the reservoir's water is shared with the river: fills of 0.4 and
        // 1.0 leave the river at 0.7 and the reservoir empty.
        s.lvlBarragem = -1;
        s.currentFill = (s.currentFill + s.currentBFill) / 2.0f;
        s.currentBFill = 0.0f;
    }
    Apply(s);
}

// damFrontZ stays 0 when the reservoir has no second child to mark the front.
RiverController::FloodLevels RiverController::GetFloodLevels() const {
    FloodLevels levels;
    const engine::GameObject* river = aguaRio.Get();
    // Without its surface the river floods nothing.
    levels.riverSurface = river ? river->transform().position().y : -std::numeric_limits<float>::infinity();
    levels.damLevel = lvlBarragem;
    levels.waveRunning = waveRunning;
    levels.waveStartZ = waveStartZ;
    if (const engine::GameObject* lake = aguaBarrada.Get(); lake && lake->transform().childCount() > 1)
        levels.damFrontZ = lake->transform().GetChild(1)->position().z;
    return levels;
}

// Clamping alone would let NaN through, so a value that is not finite becomes an empty river.
void RiverController::SetCurrentFill(float fill) { currentFill = std::isfinite(fill) ? Clamp01(fill) : 0.0f; }
void RiverController::SetCurrentBFill(float fill) { currentBFill = std::isfinite(fill) ? ClampReservoir(fill) : 0.0f; }

float RiverController::SurfaceHeight() const {
    const engine::GameObject* river = aguaRio.Get();
    return river ? river->transform().position().y : 0.0f;
}

void RiverController::ControlaNivelRio(float dt, bool raining, bool heavy) {
    // A time scale read from an old file may be 0: the level model never divides by it.
    const float fc = fillController > 0.0f ? fillController : kDefaultFillController;
    // Divides the reservoir's rates, so a higher level 0 dam fills and drains more slowly; a
    // height that is not positive counts as 1.
    const float reservoirScale = maxHeightLVL0 > 0.0f ? maxHeightLVL0 : 1.0f;
    if (!lockFill) {
        if (raining) {
            // At the default time scale of 50, rain fills an empty river in 25 seconds, and heavy
            // rain in about 17.
            currentFill = Clamp01(currentFill + dt / (fc * 0.5f));
            if (heavy) currentFill = Clamp01(currentFill + dt / fc);
        } else {
            // Drying takes 150 seconds from full at the default scale. The outflow added next is
            // twice that rate at a full reservoir and full outflow, so the river holds steady when
            // reservoir fill times outflow is 0.5. It uses the reservoir's fill from before this
            // frame's change.
            currentFill = Clamp01(currentFill - dt / (fc * 3.0f));
            // The dam's outflow feeds the river only in dry weather.
            if (lvlBarragem != -1) currentFill = Clamp01(currentFill + currentBFill * dt * 2.0f * vazaoBarragem / (fc * 3.0f));
        }
    }
    const float riverHeight = glm::mix(minHeight, maxHeight, currentFill);
    SetLocalHeight(aguaRio.Get(), riverHeight);
    // The reservoir's own surface shows only behind a dam (without one it would lie on the river's).
    if (engine::GameObject* lake = aguaBarrada.Get(); lake && lake->transform().childCount() > 0) {
        engine::GameObject* surface = lake->transform().GetChild(0)->gameObject();
        if (surface->activeSelf() != (lvlBarragem != -1)) surface->SetActive(lvlBarragem != -1);
    }
    // Without a dam the reservoir's object rides at the river's height and its fill is left alone.
    if (lvlBarragem == -1) {
        SetLocalHeight(aguaBarrada.Get(), riverHeight);
        return;
    }
    if (!lockFill) {
        if (raining) {
            // Rain adds 8 parts of 1 / (fc * reservoirScale) per second and full outflow takes 7
            // below, so even light rain slowly raises a fully open reservoir.
            currentBFill = ClampReservoir(currentBFill + dt / (fc * reservoirScale * 0.125f));
            if (heavy) currentBFill = ClampReservoir(currentBFill + dt / fc);
        }
        currentBFill = ClampReservoir(currentBFill - 7.0f * vazaoBarragem * dt / (fc * reservoirScale));
    }
    float top;
    if (lvlBarragem == 1) {
        // A level 1 dam stops at 1, while level 0 may run on to kMostReservoir. A locked fill
        // keeps its value.
        if (currentBFill > 1.0f && !lockFill) currentBFill = 1.0f;
        top = maxHeightLVL1;
    } else if (lvlBarragem == 0) {
        top = maxHeightLVL0;
    } else {
        return;  // the load marker of a bursting dam
    }
    // Starts from the river's height, so an empty reservoir lies level with the river: river 2,
    // top 10 and fill 0.5 give 6. Fills above 1 stay at the top.
    SetLocalHeight(aguaBarrada.Get(), glm::mix(riverHeight, top, Clamp01(currentBFill)));
}

void RiverController::CorrectRotation(engine::Transform& waterWheel) const {
    const engine::GameObject* path = pathParent.Get();
    if (!path) return;
    const glm::vec3 at = waterWheel.position();
    for (int i = path->transform().childCount() - 1; i >= 0; --i) {
        const glm::vec3 marker = path->transform().GetChild(i)->position();
        // Counting down from the last child finds the furthest downstream marker that qualifies;
        // if none does, the wheel keeps its rotation.
        if (!(marker.z < at.z) || glm::distance(marker, at) < 30.0f) continue;
        engine::Log::Debug("water wheel faces river marker {}", i);
        const glm::vec3 angles = waterWheel.eulerAngles();
        // LookAt may also tilt the wheel, so its former x and z angles are put back and just the
        // new y is kept.
        waterWheel.LookAt(marker);
        const glm::vec3 turned = waterWheel.eulerAngles();
        waterWheel.SetEulerAngles({angles.x, turned.y, angles.z});
        return;
    }
}

// The fills, the outflow and the lock are not listed here; they travel in SaveState.
void RiverController::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("aguaRio", aguaRio);
    v("aguaBarrada", aguaBarrada);
    v("pathParent", pathParent);
    v("damSite", damSite);
    v("minHeight", minHeight);
    v("maxHeight", maxHeight);
    v("minHeightLVL0", minHeightLVL0);
    v("maxHeightLVL0", maxHeightLVL0);
    v("minHeightLVL1", minHeightLVL1);
    v("maxHeightLVL1", maxHeightLVL1);
    v("fillController", fillController);
    v("lvlBarragem", lvlBarragem);
}

void RiverController::OnEnable() {
    // Taken before registering, so whoever asks Current finds the kept water and not the field
    // defaults. The wake comes last, when the nodes can already find the river.
    if (savedRecord) Take(*savedRecord);
    engine::SceneService<RiverController>::Enter(this);
    engine::WakeAll<GenericEnergyTechnology>();
}

void RiverController::OnDisable() {
    // Tested before Leave clears the registration; a controller that is not the registered one
    // must not overwrite the record.
    if (engine::SceneService<RiverController>::Get() == this) savedRecord = Values();
    engine::SceneService<RiverController>::Leave(this);
    engine::WakeAll<GenericEnergyTechnology>();
}

// Without a Chuva in the scene the weather counts as dry, and forte matters only while it rains.
void RiverController::Update() {
    const Chuva* rain = engine::SceneService<Chuva>::Get();
    const bool raining = rain && rain->IsRaining();
    ControlaNivelRio(engine::Time::deltaTime(), raining, raining && rain->forte);
}
