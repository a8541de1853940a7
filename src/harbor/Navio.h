// The cargo ship that brings an order's containers to the harbor and sails away empty.
//
// The journey is class-wide: an invisible tracker object in the game scene ("ShipTracker", a child of the
// game manager) is moved along the path by a routine hosted on GameManager, so a trip goes on while the
// player is on the valley and the island's ship object does not exist. The ship object, whenever it
// exists, copies the tracker's pose, shows its model while the ship is in sight, plays its effects and
// its horn, and shows the cargo. The cargo is class-wide too: one stack of container looks per area.
#pragma once

#include <fmt/format.h>
#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "harbor/EditorPathMaker.h"
#include "persistence/SaveFile.h"
#include "platform/GameObject.h"
#include "persistence/SaveChecks.h"

namespace engine {
class AudioSource;
}
struct SaveContext;

class Navio : public engine::Component {
    VI_COMPONENT(Navio)
public:
    static constexpr int kContainerAreas = 3;
    static constexpr float kDefaultMoveSpeed = 20.0f;
    static constexpr float kDefaultTurnRate = 2.6f;

    // A grid where containers are stacked, row by row, each row from its first column: the ship's three
    // and each harbor level's. A container at row r, column c stands at (0, yAxis × r, zAxis × c) under
    // startPoint. Each container is a copy of the container template in one of the container looks.
    struct ContainerArea {
        // Content.
        engine::Ref<engine::GameObject> startPoint;
        int maxHeight = 0;  // rows
        int maxWidth = 0;   // containers a row

        // Run-time state.
        std::vector<engine::Ref<engine::GameObject>> containers;  // place k: the k-th container stacked
        std::vector<int32_t> looks;                                 // the look of each stacked container
        int32_t containerIndex = 0;                                 // containers stacked
        float yAxis = 0.0f, zAxis = 0.0f;
        bool initializated = false;

        void Reflect(engine::FieldVisitor& v);
        // Empties the area (destroys what stands under startPoint) and keeps the distances.
        void Init(float yAxisUp, float zAxisForward);
        bool IsInitializated() const { return initializated; }
        int32_t GetContainerCount() const { return containerIndex; }
        int32_t Room() const { return maxHeight * maxWidth; }
        // Stacks a new container in a look; false when the area is full.
        bool AddContainer(int32_t look);
        // Takes the top container off and destroys it; its look, or -1 when the area is empty.
        int32_t TakeContainer();
    };

    // A container area's record: for each container in stacking order, its look's position in the list
    // of container looks.
    struct Stack {
        std::vector<int32_t> textures;

        static std::string TextureRefused(double texture, const SaveSchema& s) {
            if (texture >= 0 && (s.containerTextures == 0 || texture < s.containerTextures)) return {};
            return fmt::format("container texture {} is not one of the ship's {} textures", texture, s.containerTextures);
        }
        template <class V>
        static void SaveRecord(V& v) {
            v.Int32s("textures", &Stack::textures, {TextureRefused});
        }
    };
    // The container-area record: the stack, when the area has its container array.
    struct AreaRecord {
        std::optional<Stack> containers;

        template <class V>
        static void SaveRecord(V& v) {
            v.template Flagged<Stack>("containers", &AreaRecord::containers);
        }
    };
    // The ship's cargo: one container-area record per area of the ship.
    struct Cargo {
        std::vector<AreaRecord> areas;

        static int Areas(const SaveSchema& s) { return s.shipAreas; }
        template <class V>
        static void SaveRecord(V& v) {
            v.template FixedRecords<AreaRecord>("areas", Areas, &Cargo::areas);
        }
        int32_t Count() const;
    };

    // Content of the ship object.
    std::string containerTemplate = "Templates/Container";
    std::vector<ContainerArea> containerArea;  // the ship's three areas, filled and emptied in this order
    float yAxisUp = 1.3f;                      // between stacked rows (the harbor's areas use it too)
    float zAxisForward = 2.8f;                 // between neighbours in a row
    engine::Ref<engine::AudioSource> audioSrc;  // the horn
    float audioCounter = 35.0f;

    // The looks a container can have (colours of its body), shared by the ship and the harbor.
    static const std::vector<glm::vec4>& ContainerLooks();

    // Class-wide journey.
    static float moveSpeed;
    static float turnRate;
    static bool isMoving;
    static bool goingToHarbor;
    static int32_t currentPathProgress;  // the last point of the current path reached; -1 none
    static int32_t currentPathIndex;     // the path's index in the harbor's to- or from-harbor table
    static EditorPathMaker::PathData currentP;
    static engine::RoutineHandle trip;  // the path routine on GameManager
    // The cargo, one look stack per ship area; none: no cargo.
    static std::optional<Cargo> containerData;
    static int32_t pendingContainerCount;  // containers to stack on the cargo at the next frame of a trip's start

    static void MoveToHarbor(const EditorPathMaker::PathData& path, int32_t containerCount, int32_t pathIndex);
    static void MoveAwayFromHarbor(const EditorPathMaker::PathData& path, int32_t pathIndex);
    // Every frame (through the harbor's class-wide update): follows the trip's progress, ends a trip
    // whose routine has reached the last point, resumes one read from a save.
    static void StaticUpdate();
    static bool IsOnHarbor() { return !isMoving && goingToHarbor; }
    static bool IsMovingOut() { return isMoving && !goingToHarbor; }
    // The ship is in sight: under way, or at the dock.
    static bool ModelShown() { return isMoving || goingToHarbor; }
    static int32_t GetCurrentPathMaxLength() { return currentP.data.empty() ? -1 : currentP.GetMaxPos(); }
    static int32_t CargoCount() { return containerData ? containerData->Count() : 0; }
    // Takes the next container off the cargo (the top of the first area that holds one); its look, or -1.
    static int32_t GetContainer();
    // Stacks count containers on the cargo in random looks, a row into each area in turn.
    static void LoadContainerArea(int32_t count);
    // The tracker the routine moves (made on first use under the game manager); null without one.
    static engine::GameObject* Tracker();
    static glm::vec3 TrackerPosition();
    static glm::vec3 TrackerAngles();
    // Starts the movement along currentP from point `from` on the game manager.
    static void Sail(int32_t from);
    // The trip of a record read: the path to follow again from the last point reached (set by the harbor
    // after it has its paths).
    static void ResumeTrip(const EditorPathMaker::PathData* path);

    // The ship record: cargo flag and areas, journey, tracker position and angles.
    struct SaveState {
        std::optional<Cargo> cargo;
        int32_t pendingContainerCount = 0;
        bool isMoving = false;
        bool goingToHarbor = false;
        int32_t currentPathProgress = -1;  // no path
        int32_t currentPathIndex = -1;
        glm::vec3 trackerPosition{0.0f};
        glm::vec3 trackerRotation{0.0f};

        static std::string CountRefused(double n, const SaveSchema&) {
            return n >= 0 && n <= 27 ? std::string() : fmt::format("{} containers are not a ship's load (0 to 27)", n);
        }
        static std::string PointRefused(double n, const SaveSchema&) {
            return n >= -1 ? std::string() : fmt::format("path position {} is below -1", n);
        }
        template <class V>
        static void SaveRecord(V& v) {
            v.template Flagged<Cargo>("cargo", &SaveState::cargo);
            v.Int32("pendingContainerCount", &SaveState::pendingContainerCount, {CountRefused});
            v.Bool("isMoving", &SaveState::isMoving);
            v.Bool("goingToHarbor", &SaveState::goingToHarbor);
            v.Int32("currentPathProgress", &SaveState::currentPathProgress, {PointRefused});
            v.Int32("currentPathIndex", &SaveState::currentPathIndex, {PointRefused});
            v.Vec3("trackerPosition", &SaveState::trackerPosition, {SaveChecks::WorldCoordinate});
            v.Vec3("trackerRotation", &SaveState::trackerRotation, {nullptr, SaveChecks::Angle});
        }
        static SaveState Take();
        void Give() const;
    };

    static void ResetStatics();

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

private:
    static glm::vec3 savedPosition_, savedAngles_;  // the tracker's pose as read, until it exists
    static const EditorPathMaker::PathData* resume_;
    void ShowCargo();
    void Horn();
    size_t shownCargo_ = static_cast<size_t>(-1);  // the cargo's count when last stacked on the model
    bool seen_ = false;  // an update has run: the model, effects and docking below are known
    bool wasShown_ = false, wasMoving_ = false, wasDocked_ = false;
};
