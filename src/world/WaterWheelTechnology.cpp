#include "world/WaterWheelTechnology.h"

#include <glm/glm.hpp>

#include <cmath>

#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/SceneServices.h"
#include "platform/Time.h"
#include "world/RiverController.h"

namespace {

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

glm::vec3 WorldOf(const engine::Ref<engine::GameObject>& ref, glm::vec3 fallback) {
    const engine::GameObject* go = ref.Get();
    return go ? go->transform().position() : fallback;
}

engine::LineRenderer* LineOn(engine::GameObject* go, float width, glm::vec4 colour) {
    auto* line = go->GetComponent<engine::LineRenderer>();
    if (!line) line = go->AddComponent<engine::LineRenderer>();
    line->useWorldSpace = true;
    line->SetWidth(width);
    line->SetColor(colour);
    return line;
}

}  // namespace

glm::vec3 WaterWheelTechnology::BoxPositionToSave() const {
    return Finite(connectionBoxWorldDefPos) ? connectionBoxWorldDefPos : transform().position();
}

void WaterWheelTechnology::EnsureLines() {
    if (rope1Line) return;
    engine::GameObject* left = leftRopeOutput.Get();
    engine::GameObject* right = rightRopeOutput.Get();
    rope1Line = LineOn(left ? left : gameObject(), 0.3f, ropeColor);
    rope2Line = LineOn(right ? right : gameObject(), 0.3f, ropeColor);
    cableLine = LineOn(gameObject(), 0.15f, cableColor);
}

void WaterWheelTechnology::OnEnable() {
    GenericEnergyProducer::OnEnable();
    EnsureLines();
    if (engine::GameObject* effects = vfx.Get()) effects->SetActive(true);
}

void WaterWheelTechnology::Start() {
    GenericEnergyProducer::Start();
    // After the save file had its say: a wheel restored with its anchors keeps them; a new one (or one
    // saved before it found its banks) takes its resting pose and searches.
    if (loadedFromSave && Anchored()) return;
    const engine::GameObject* body = mesh.Get();
    defaultPos = body ? body->transform().position() : transform().position();
    defaultRot = body ? body->transform().eulerAngles() : transform().eulerAngles();
    currentPos = targetPos = defaultPos;
    currentRot = targetRot = defaultRot;
    ++bankSearches_;
    StartRoutine(SmoothPlace());
}

void WaterWheelTechnology::OnDisable() {
    if (engine::GameObject* effects = vfx.Get()) effects->SetActive(false);
    if (engine::GameObject* box = connectionBox.Get()) box->SetActive(false);
    GenericEnergyProducer::OnDisable();
}

bool WaterWheelTechnology::ProbeBank(glm::vec3 origin, glm::vec3* hitPoint) const {
    // The first of the ground and the water below: a bank where the ground comes first. Buildings, trees and
    // the fences of unbought land are looked through.
    for (const engine::RaycastHit& hit :
         engine::Physics::SphereCastAll(engine::Ray(origin, {0.0f, -1.0f, 0.0f}), kProbeRadius)) {
        const engine::GameObject* go = hit.gameObject();
        if (!go) continue;
        if (go->CompareTag("River")) return false;
        if (!go->CompareTag("Terrain")) continue;
        *hitPoint = hit.point;
        return true;
    }
    return false;
}

engine::Routine WaterWheelTechnology::SmoothPlace() {
    // Both probes start high above the wheel (from the water's height the first terrain below would be the
    // river's own bed), one probe a frame, at most kMostBankSteps steps a side; a bank out of reach is
    // anchored at the wheel.
    const glm::vec3 above = defaultPos + glm::vec3(0.0f, kProbeLift, 0.0f);
    glm::vec3 bank = transform().position();
    glm::vec3 origin = above;
    for (int i = 0; i <= kMostBankSteps && !ProbeBank(origin, &bank); ++i) {
        origin.x += kBankStep;
        co_await engine::NextFrame();
    }
    connectionBoxWorldDefPos = bank;
    if (engine::GameObject* box = connectionBox.Get()) {
        box->transform().SetPosition(bank);
        box->SetActive(true);
    }
    cable = {WorldOf(cableOutput, transform().position()), bank + glm::vec3(0.0f, 4.0f, 0.0f)};
    rope2 = {WorldOf(rightRopeOutput, transform().position()), bank};

    bank = transform().position();
    origin = above;
    for (int i = 0; i <= kMostBankSteps && !ProbeBank(origin, &bank); ++i) {
        origin.x -= kBankStep;
        co_await engine::NextFrame();
    }
    rope1 = {WorldOf(leftRopeOutput, transform().position()), bank};
    DrawLines();
}

void WaterWheelTechnology::DrawLines() {
    EnsureLines();
    const bool shown = CurrentActiveObject();
    const auto draw = [shown](engine::LineRenderer* line, const std::vector<glm::vec3>& points) {
        if (!line) return;
        if (line->points != points) line->SetPositions(points);
        if (line->enabled() != shown) line->SetEnabled(shown);
    };
    draw(rope1Line.Get(), rope1);
    draw(rope2Line.Get(), rope2);
    draw(cableLine.Get(), cable);
}

void WaterWheelTechnology::Update() {
    // Floating first: the flood test of the producer's frame work reads the wheel's height, which rides the
    // river's surface (a river raised at once must not find it at its old height).
    if (const RiverController* river = engine::SceneService<RiverController>::Get()) {
        const glm::vec3 p = transform().position();
        const float y = river->SurfaceHeight();
        if (p.y != y) transform().SetPosition({p.x, y, p.z});
    }
    GenericEnergyProducer::Update();
    if (!rope1.empty()) rope1[0] = WorldOf(leftRopeOutput, rope1[0]);
    if (!cable.empty()) cable[0] = WorldOf(cableOutput, cable[0]);
    if (!rope2.empty()) rope2[0] = WorldOf(rightRopeOutput, rope2[0]);
    DrawLines();

    if (Finite(connectionBoxWorldDefPos))
        if (engine::GameObject* box = connectionBox.Get(); box && box->transform().position() != connectionBoxWorldDefPos)
            box->transform().SetPosition(connectionBoxWorldDefPos);

    // The body's sway: to one side and the other, a swing every 1 / motionSpeed seconds, at the float height.
    engine::GameObject* body = mesh.Get();
    if (!body) return;
    const float height = body->transform().position().y;
    targetPos.y = currentPos.y = height;
    if (time >= 1.0f) {
        currentPos = targetPos;
        currentRot = targetRot;
        const bool toPlus = !(defaultPos.x < targetPos.x);
        targetPos = {defaultPos.x + (toPlus ? kSwayX : -kSwayX), height, defaultPos.z};
        targetRot = {defaultRot.x, defaultRot.y + (toPlus ? -kSwayHeading : kSwayHeading), defaultRot.z};
        time = 0.0f;
    }
    time += engine::Time::deltaTime() * motionSpeed;
    const float t = std::min(time, 1.0f);
    body->transform().SetEulerAngles(glm::mix(currentRot, targetRot, t));
    body->transform().SetPosition(glm::mix(currentPos, targetPos, t));
}
