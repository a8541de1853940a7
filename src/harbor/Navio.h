// The ship that brings fuel to the harbor. The ship work gives it its behaviour; until then the ship is
// class-wide state only: its cargo as container-area records and where its journey stands.
#pragma once

#include <fmt/format.h>
#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "persistence/SaveFile.h"
#include "persistence/SaveChecks.h"

struct SaveContext;

class Navio {
public:
    static constexpr int kContainerAreas = 3;

    // A container area's stack: for each container in stacking order, the position of its texture in the
    // ship's container textures.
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
    struct ContainerArea {
        std::optional<Stack> containers;

        template <class V>
        static void SaveRecord(V& v) {
            v.template Flagged<Stack>("containers", &ContainerArea::containers);
        }
    };
    // The ship's cargo: one container-area record per area of the ship.
    struct Cargo {
        std::vector<ContainerArea> areas;

        static int Areas(const SaveSchema& s) { return s.shipAreas; }
        template <class V>
        static void SaveRecord(V& v) {
            v.template FixedRecords<ContainerArea>("areas", Areas, &Cargo::areas);
        }
    };

    // The cargo, kept while no ship is in the scene; none: no cargo.
    static std::optional<Cargo> containerData;
    static int32_t pendingContainerCount;
    static bool isMoving;
    static bool goingToHarbor;
    static int32_t currentPathProgress;
    static int32_t currentPathIndex;
    static glm::vec3 trackerPosition;
    static glm::vec3 trackerRotation;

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

        template <class V>
        static void SaveRecord(V& v) {
            v.template Flagged<Cargo>("cargo", &SaveState::cargo);
            v.Int32("pendingContainerCount", &SaveState::pendingContainerCount, {SaveChecks::Count});
            v.Bool("isMoving", &SaveState::isMoving);
            v.Bool("goingToHarbor", &SaveState::goingToHarbor);
            v.Int32("currentPathProgress", &SaveState::currentPathProgress, {SaveChecks::PathIndex});
            v.Int32("currentPathIndex", &SaveState::currentPathIndex, {SaveChecks::PathIndex});
            v.Vec3("trackerPosition", &SaveState::trackerPosition, {SaveChecks::WorldCoordinate});
            v.Vec3("trackerRotation", &SaveState::trackerRotation, {nullptr, SaveChecks::Angle});
        }
        static SaveState Take();
        void Give() const;
    };

    static void ResetStatics();
};
