/*
 * Keeps the ship's journey and cargo in class-wide state, apart from the ship object that displays
 * them. MoveToHarbor and MoveAwayFromHarbor set up a trip, Sail starts the routine that moves an
 * unseen tracker object, and StaticUpdate stacks pending cargo, follows the progress and ends the
 * trip. Update copies the tracker's pose, the cargo and the moving state onto the ship. SaveState
 * carries the same state through a save, after which ResumeTrip supplies the path.
 */
#include "harbor/Navio.h"

#include <glm/gtc/quaternion.hpp>

#include "core/GameManager.h"
#include "platform/Audio.h"
#include "platform/Particles.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/SceneServices.h"
#include "world/WorldRandom.h"

float Navio::moveSpeed = Navio::kDefaultMoveSpeed;
float Navio::turnRate = Navio::kDefaultTurnRate;
bool Navio::isMoving = false;
bool Navio::goingToHarbor = false;
int32_t Navio::currentPathProgress = -1;
int32_t Navio::currentPathIndex = -1;
EditorPathMaker::PathData Navio::currentP;
engine::RoutineHandle Navio::trip;
std::optional<Navio::Cargo> Navio::containerData;
int32_t Navio::pendingContainerCount = 0;
// The pose to use while there is no tracker, and the one a new tracker starts from.
glm::vec3 Navio::savedPosition_{0.0f};
glm::vec3 Navio::savedAngles_{0.0f};
// Not owned: the path handed to ResumeTrip must live until the next StaticUpdate has copied it.
const EditorPathMaker::PathData* Navio::resume_ = nullptr;

namespace {
engine::Ref<engine::GameObject> g_tracker;
}

const std::vector<glm::vec4>& Navio::ContainerLooks() {
    static const std::vector<glm::vec4> looks = {
        {0.78f, 0.22f, 0.18f, 1}, {0.16f, 0.42f, 0.70f, 1}, {0.20f, 0.58f, 0.32f, 1},
        {0.90f, 0.62f, 0.16f, 1}, {0.55f, 0.55f, 0.58f, 1}, {0.52f, 0.30f, 0.58f, 1},
    };
    return looks;
}

void Navio::ResetStatics() {
    moveSpeed = kDefaultMoveSpeed;
    turnRate = kDefaultTurnRate;
    isMoving = goingToHarbor = false;
    currentPathProgress = currentPathIndex = -1;
    currentP = {};
    trip = {};
    containerData.reset();
    pendingContainerCount = 0;
    savedPosition_ = savedAngles_ = glm::vec3(0.0f);
    resume_ = nullptr;
    g_tracker = {};
}

// An area that has no stack yet counts as empty.
int32_t Navio::Cargo::Count() const {
    int32_t n = 0;
    for (const AreaRecord& a : areas)
        if (a.containers) n += static_cast<int32_t>(a.containers->textures.size());
    return n;
}

// ---------------------------------------------------------------------------------------------------
// Container areas

void Navio::ContainerArea::Reflect(engine::FieldVisitor& v) {
    v("startPoint", startPoint);
    v("maxHeight", maxHeight);
    v("maxWidth", maxWidth);
}

// Empties the area. The containers, their looks and containerIndex are cleared together because
// AddContainer and TakeContainer rely on them agreeing.
void Navio::ContainerArea::Init(float yAxisUp, float zAxisForward) {
    initializated = true;
    yAxis = yAxisUp;
    zAxis = zAxisForward;
    containerIndex = 0;
    containers.clear();
    looks.clear();
    // Runs from the last child to the first, so the remaining indices stay valid even if a
    // destroyed child leaves the list at once.
    if (engine::GameObject* start = startPoint.Get())
        for (int i = start->transform().childCount() - 1; i >= 0; --i) engine::Destroy(start->transform().GetChild(i)->gameObject());
}

bool Navio::ContainerArea::AddContainer(int32_t look) {
    // The width test comes first because the next line divides by maxWidth.
    if (maxWidth <= 0 || containerIndex >= Room()) return false;
    // containerIndex is the next free place, filled along a row and then upwards: with maxWidth 3,
    // index 4 is row 1, column 1.
    const int32_t row = containerIndex / maxWidth, column = containerIndex % maxWidth;
    engine::GameObject* container = nullptr;
    if (engine::GameObject* start = startPoint.Get())
        if (const engine::GameObject* original = engine::Resources::LoadTemplate("Templates/Container")) {
            container = engine::Instantiate(original, &start->transform());
            container->transform().SetLocalPosition({0.0f, yAxis * row, zAxis * column});
            const std::vector<glm::vec4>& all = ContainerLooks();
            // The remainder keeps the index inside the palette: with 6 colours, look 7 uses colour
            // 1.
            for (engine::MeshRenderer* r : container->GetComponentsInChildren<engine::MeshRenderer>(true))
                if (r->gameObject()->name() == "Body") r->material().color = all[static_cast<size_t>(look) % all.size()];
        }
    // Recorded even when no object could be made, so the count and the looks stay right.
    containers.emplace_back(container);
    looks.push_back(look);
    ++containerIndex;
    return true;
}

// Undoes the latest AddContainer and returns its look, or -1 when the area is empty.
int32_t Navio::ContainerArea::TakeContainer() {
    if (containerIndex < 1) return -1;
    --containerIndex;
    if (engine::GameObject* c = containers.back().Get()) engine::Destroy(c);
    containers.pop_back();
    const int32_t look = looks.back();
    looks.pop_back();
    return look;
}

// ---------------------------------------------------------------------------------------------------
// The journey

engine::GameObject* Navio::Tracker() {
    if (engine::GameObject* t = g_tracker.Get()) return t;
    GameManager* gm = engine::SceneService<GameManager>::Get();
    if (!gm) return nullptr;
    // A child of the GameManager's object and not of the ship, so the journey does not depend on a
    // ship object being there.
    engine::GameObject* t = engine::GameObject::Create("ShipTracker", &gm->gameObject()->transform());
    t->transform().SetPosition(savedPosition_);
    t->transform().SetEulerAngles(savedAngles_);
    g_tracker = engine::Ref<engine::GameObject>(t);
    return t;
}

glm::vec3 Navio::TrackerPosition() {
    const engine::GameObject* t = g_tracker.Get();
    // Reads the pose without creating a tracker, unlike Tracker().
    return t ? t->transform().position() : savedPosition_;
}

glm::vec3 Navio::TrackerAngles() {
    const engine::GameObject* t = g_tracker.Get();
    return t ? t->transform().eulerAngles() : savedAngles_;
}

// The routine lives on the GameManager and holds the address of the static currentP, which
// therefore must not be replaced while it runs. When this returns early no routine starts, and the
// next StaticUpdate finds none running and ends the trip.
void Navio::Sail(int32_t from) {
    GameManager* gm = engine::SceneService<GameManager>::Get();
    engine::GameObject* tracker = Tracker();
    if (!gm || !tracker || currentP.data.empty()) return;
    trip = currentP.StartMoving(*gm, engine::Ref<engine::GameObject>(tracker), moveSpeed, turnRate, from);
}

void Navio::MoveToHarbor(const EditorPathMaker::PathData& path, int32_t containerCount, int32_t pathIndex) {
    // A request during a trip is ignored, because replacing currentP would change the points under
    // the running routine.
    if (isMoving) return;
    currentP = path;
    // The cargo is stacked at the next frame (StaticUpdate), whichever map is shown.
    pendingContainerCount = std::max(containerCount, 0);
    // Drops the old cargo, since LoadContainerArea adds to whatever is already there.
    containerData.reset();
    goingToHarbor = true;
    isMoving = true;
    currentPathIndex = pathIndex;
    currentPathProgress = 0;
    Sail(0);
}

void Navio::MoveAwayFromHarbor(const EditorPathMaker::PathData& path, int32_t pathIndex) {
    if (isMoving) return;
    currentP = path;
    isMoving = true;
    goingToHarbor = false;
    currentPathIndex = pathIndex;
    currentPathProgress = 0;
    // The ship leaves empty: whatever was not unloaded is discarded.
    containerData.reset();
    Sail(0);
}

void Navio::ResumeTrip(const EditorPathMaker::PathData* path) { resume_ = path; }

void Navio::StaticUpdate() {
    // Comes before the test for moving, so cargo pending from a save is stacked even when the ship
    // lies still.
    if (pendingContainerCount > 0) {
        LoadContainerArea(pendingContainerCount);
        pendingContainerCount = 0;
    }
    if (!isMoving) return;
    if (resume_) {
        // A trip read from a save goes on from the last point it had reached.
        currentP = *resume_;
        resume_ = nullptr;
        // Fits the saved progress to the path: 7 on a path of 5 points becomes 4. The inner max
        // keeps the upper limit from being -1 for an empty path. Follow then places the tracker on
        // that point.
        Sail(std::clamp(currentPathProgress, 0, std::max(currentP.GetMaxPos(), 0)));
    }
    if (trip.IsRunning()) {
        currentPathProgress = currentP.GetCurrentPos();
        return;
    }
    // The routine has reached the last point (or there is no path to follow): the trip is over.
    if (!currentP.data.empty()) currentPathProgress = currentP.GetMaxPos();
    isMoving = false;
}

// ---------------------------------------------------------------------------------------------------
// The cargo

void Navio::LoadContainerArea(int32_t count) {
    if (!containerData) containerData = Cargo{std::vector<AreaRecord>(kContainerAreas)};
    // The ship's areas are three of 3 × 3: a row of three into each area in turn.
    constexpr int kRow = 3, kRoom = 9;
    const int32_t looks = static_cast<int32_t>(ContainerLooks().size());
    // One seed for the whole load, then the generator's draws in turn: a delivery's containers vary.
    WorldRandom::Reseed();
    int32_t i = 0;
    // Each pass offers three places to each area in turn. A load of 20 goes 9, 9, then 2, which
    // leaves the areas with 8, 6 and 6.
    while (i < count) {
        bool placed = false;
        for (AreaRecord& area : containerData->areas)
            for (int k = 0; k < kRow && i < count; ++k, ++i) {
                if (!area.containers) area.containers = Stack{};
                if (static_cast<int>(area.containers->textures.size()) >= kRoom) continue;  // counts against the load
                area.containers->textures.push_back(engine::Random::Range(0, looks));
                placed = true;
            }
        // Once all 27 places are taken a pass places nothing, and the rest of the load is dropped.
        if (!placed) break;
    }
}

// Takes the last container of the first area that still has one and returns its look; -1 means the
// ship is empty. Only the record changes here: the ship object follows in Update when it sees a
// new count.
int32_t Navio::GetContainer() {
    if (!containerData) return -1;
    for (AreaRecord& area : containerData->areas)
        if (area.containers && !area.containers->textures.empty()) {
            const int32_t look = area.containers->textures.back();
            area.containers->textures.pop_back();
            return look;
        }
    return -1;
}

// ---------------------------------------------------------------------------------------------------
// The ship object

void Navio::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("containerArea", containerArea);
    v("yAxisUp", yAxisUp);
    v("zAxisForward", zAxisForward);
    v("audioSrc", audioSrc);
}

void Navio::Start() {
    // An area that was already set up keeps its containers.
    for (ContainerArea& a : containerArea)
        if (!a.IsInitializated()) a.Init(yAxisUp, zAxisForward);
    seen_ = false;  // the first update sets the model and the effects
    // No real count equals this value, so the first Update builds the cargo even for an empty
    // ship.
    shownCargo_ = static_cast<size_t>(-1);
}

// Rebuilds the visible containers from the record, starting from emptied areas. Without a record
// the areas simply stay empty.
void Navio::ShowCargo() {
    for (ContainerArea& a : containerArea) a.Init(yAxisUp, zAxisForward);
    if (!containerData) return;
    for (size_t i = 0; i < containerArea.size() && i < containerData->areas.size(); ++i)
        if (const auto& stack = containerData->areas[i].containers)
            for (int32_t look : stack->textures) containerArea[i].AddContainer(look);
}

void Navio::Horn() {
    if (engine::AudioSource* horn = audioSrc.Get()) horn->Play();
    // Each sounding restarts the 35 seconds, including the ones for docking and casting off.
    audioCounter = 35.0f;
}

void Navio::Update() {
    const bool shown = ModelShown();
    const bool docked = IsOnHarbor();
    // The horn: as the ship comes alongside, as it casts off, and every 35 seconds under way. A ship found
    // at the dock or under way when the island is shown again keeps quiet until something changes.
    if (seen_ && docked != wasDocked_) Horn();
    else if (isMoving) {
        audioCounter -= engine::Time::deltaTime();
        if (audioCounter <= 0.0f) Horn();
    }
    wasDocked_ = docked;
    gameObject()->transform().SetPosition(TrackerPosition());
    gameObject()->transform().SetEulerAngles(TrackerAngles());
    // Creating containers is costly, so they are rebuilt only when the count differs from the one
    // last shown.
    const size_t cargo = static_cast<size_t>(CargoCount());
    if (cargo != shownCargo_) {
        ShowCargo();
        shownCargo_ = cargo;
    }
    if (!seen_ || shown != wasShown_) {
        // Hides only the first child; the ship's own object is left active, and this component
        // with it.
        if (gameObject()->transform().childCount() > 0) gameObject()->transform().GetChild(0)->gameObject()->SetActive(shown);
        wasShown_ = shown;
    }
    // The wake and the bow wave while the ship moves; at the dock and out of sight the water is calm.
    if (!seen_ || isMoving != wasMoving_) {
        for (engine::ParticleSystem* fx : gameObject()->GetComponentsInChildren<engine::ParticleSystem>(true)) {
            if (isMoving) fx->Play();
            else fx->Stop();
        }
        wasMoving_ = isMoving;
    }
    seen_ = true;
}

Navio::SaveState Navio::SaveState::Take() {
    // The pose comes from the tracker when there is one, otherwise from the saved values, so a
    // save works in both cases.
    return {containerData, Navio::pendingContainerCount, Navio::isMoving, Navio::goingToHarbor, Navio::currentPathProgress,
            Navio::currentPathIndex, TrackerPosition(), TrackerAngles()};
}

// Restores the state but starts no routine. For a ship that was moving, ResumeTrip must be given
// the path before the next StaticUpdate, which would otherwise find no running routine and end the
// trip.
void Navio::SaveState::Give() const {
    containerData = cargo;
    // Brings a record with fewer or more areas to the number the ship has; added areas have no
    // stack.
    if (containerData) containerData->areas.resize(kContainerAreas);
    // Containers not stacked yet when the file was written are stacked at the next frame.
    Navio::pendingContainerCount = pendingContainerCount;
    Navio::isMoving = isMoving;
    Navio::goingToHarbor = goingToHarbor;
    Navio::currentPathProgress = currentPathProgress;
    Navio::currentPathIndex = currentPathIndex;
    // A routine left from before the load would go on moving the tracker away from the restored
    // pose.
    trip.Stop();
    trip = {};
    // Stored for a tracker created later; one that already exists is moved directly below.
    savedPosition_ = trackerPosition;
    savedAngles_ = trackerRotation;
    if (engine::GameObject* t = g_tracker.Get()) {
        t->transform().SetPosition(trackerPosition);
        t->transform().SetEulerAngles(trackerRotation);
    }
}
