#include "harbor/Navio.h"

#include "persistence/SaveBytes.h"

std::optional<std::vector<uint8_t>> Navio::containerData;
int32_t Navio::pendingContainerCount = 0;
bool Navio::isMoving = false;
bool Navio::goingToHarbor = false;
int32_t Navio::currentPathProgress = -1;  // no path
int32_t Navio::currentPathIndex = -1;
glm::vec3 Navio::trackerPosition{0.0f};
glm::vec3 Navio::trackerRotation{0.0f};

void Navio::ResetStatics() {
    containerData.reset();
    pendingContainerCount = 0;
    isMoving = goingToHarbor = false;
    currentPathProgress = currentPathIndex = -1;
    trackerPosition = trackerRotation = glm::vec3(0.0f);
}

std::vector<uint8_t> Navio::GetDataToSave() {
    std::vector<uint8_t> out;
    out.reserve(64 + (containerData ? containerData->size() : 0));
    SaveBytes::PutBool(out, containerData.has_value());
    if (containerData) out.insert(out.end(), containerData->begin(), containerData->end());
    SaveBytes::Put<int32_t>(out, pendingContainerCount);
    SaveBytes::PutBool(out, isMoving);
    SaveBytes::PutBool(out, goingToHarbor);
    SaveBytes::Put<int32_t>(out, currentPathProgress);
    SaveBytes::Put<int32_t>(out, currentPathIndex);
    SaveBytes::PutVector(out, trackerPosition);
    SaveBytes::PutVector(out, trackerRotation);
    return out;
}

int Navio::LoadSavedData(const std::vector<uint8_t>& data, int index) {
    if (SaveBytes::TakeBool(data, index)) {
        const int start = index;
        for (int a = 0; a < kContainerAreas; ++a) {
            if (!SaveBytes::TakeBool(data, index)) continue;
            const int32_t n = SaveBytes::Take<int32_t>(data, index);
            for (int32_t i = 0; i < n; ++i) SaveBytes::Take<int32_t>(data, index);
        }
        containerData.emplace(data.begin() + start, data.begin() + index);
    } else {
        containerData.reset();
    }
    pendingContainerCount = SaveBytes::Take<int32_t>(data, index);
    isMoving = SaveBytes::TakeBool(data, index);
    goingToHarbor = SaveBytes::TakeBool(data, index);
    currentPathProgress = SaveBytes::Take<int32_t>(data, index);
    currentPathIndex = SaveBytes::Take<int32_t>(data, index);
    trackerPosition = SaveBytes::TakeVector(data, index);
    trackerRotation = SaveBytes::TakeVector(data, index);
    return index;
}
