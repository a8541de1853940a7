// The ship that brings fuel to the harbor. The ship work gives it its behaviour; until then the ship is
// class-wide state only: its cargo as container-area records and where its journey stands.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <vector>

class Navio {
public:
    static constexpr int kContainerAreas = 3;

    // The cargo as container-area records, kept while no ship is in the scene; empty: no cargo.
    static std::optional<std::vector<uint8_t>> containerData;
    static int32_t pendingContainerCount;
    static bool isMoving;
    static bool goingToHarbor;
    static int32_t currentPathProgress;
    static int32_t currentPathIndex;
    static glm::vec3 trackerPosition;
    static glm::vec3 trackerRotation;

    // The ship record: cargo flag and areas, journey, tracker position and angles.
    static std::vector<uint8_t> GetDataToSave();
    static int LoadSavedData(const std::vector<uint8_t>& data, int index);

    static void ResetStatics();
};
