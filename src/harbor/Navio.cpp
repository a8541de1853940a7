#include "harbor/Navio.h"

std::optional<Navio::Cargo> Navio::containerData;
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

Navio::SaveState Navio::SaveState::Take() {
    return {containerData,       Navio::pendingContainerCount, Navio::isMoving,        Navio::goingToHarbor,
            Navio::currentPathProgress, Navio::currentPathIndex,  Navio::trackerPosition, Navio::trackerRotation};
}

void Navio::SaveState::Give() const {
    containerData = cargo;
    Navio::pendingContainerCount = pendingContainerCount;
    Navio::isMoving = isMoving;
    Navio::goingToHarbor = goingToHarbor;
    Navio::currentPathProgress = currentPathProgress;
    Navio::currentPathIndex = currentPathIndex;
    Navio::trackerPosition = trackerPosition;
    Navio::trackerRotation = trackerRotation;
}
