/*
 * Extends the producer's save record with the wheel's float motion and the points of its three
 * lines. Saving and loading walk the same members in the same order, because the bytes carry no
 * names.
 */
#include "world/WaterWheelTechnology.h"

#include "persistence/SaveBytes.h"

std::vector<uint8_t> WaterWheelTechnology::GetDataToSave() {
    std::vector<uint8_t> out = GenericEnergyProducer::GetDataToSave();
    SaveBytes::Put<float>(out, time);
    for (const glm::vec3* v : {&defaultPos, &defaultRot, &currentPos, &currentRot, &targetPos, &targetRot,
                               &connectionBoxWorldDefPos})
        SaveBytes::PutVector(out, *v);
    // Each line is its point count, then 12 bytes a point: three points take 4 + 36 = 40 bytes.
    for (const std::vector<glm::vec3>* line : {&rope1, &rope2, &cable}) {
        SaveBytes::Put<int32_t>(out, static_cast<int32_t>(line->size()));
        for (const glm::vec3& p : *line) SaveBytes::PutVector(out, p);
    }
    return out;
}

int WaterWheelTechnology::LoadSavedData(const std::vector<uint8_t>& data, int index) {
    index = GenericEnergyProducer::LoadSavedData(data, index);
    time = SaveBytes::Take<float>(data, index);
    for (glm::vec3* v : {&defaultPos, &defaultRot, &currentPos, &currentRot, &targetPos, &targetRot,
                         &connectionBoxWorldDefPos})
        *v = SaveBytes::TakeVector(data, index);
    for (std::vector<glm::vec3>* line : {&rope1, &rope2, &cable}) {
        const int32_t k = SaveBytes::Take<int32_t>(data, index);
        // Checks the whole line's bytes before the old points are dropped; a negative count needs
        // no bytes and leaves the line empty.
        SaveBytes::detail::Need(data, index, static_cast<size_t>(std::max(k, 0)) * 12, "line points");
        line->clear();
        for (int32_t i = 0; i < k; ++i) line->push_back(SaveBytes::TakeVector(data, index));
    }
    loadedFromSave = true;
    return index;
}
