#include "harbor/Porto.h"

#include "harbor/Navio.h"
#include "persistence/SaveBytes.h"

std::array<int32_t, Porto::kFuelKinds> Porto::pendingContainerRemove{};
std::array<int32_t, Porto::kFuelKinds> Porto::storage{};
float Porto::globalShippingTimeInfo = -1.0f;  // nothing due
std::vector<uint8_t> Porto::currentSave;

void Porto::ResetStatics() {
    pendingContainerRemove = {};
    storage = {};
    globalShippingTimeInfo = -1.0f;
    currentSave.clear();
}

std::vector<uint8_t> Porto::DefaultRecord() {
    std::vector<uint8_t> out;
    SaveBytes::PutBool(out, false);      // shipIsComing
    SaveBytes::PutBool(out, false);      // shipUnloaded
    SaveBytes::PutBool(out, false);      // startedShipUnload
    SaveBytes::Put<int32_t>(out, 1);     // currentLevel
    SaveBytes::Put<int32_t>(out, 0);     // currentShippingPrice
    SaveBytes::Put<int32_t>(out, 0);     // selectedPathToHarbor
    SaveBytes::Put<int32_t>(out, 1);     // loadedPathLevel
    SaveBytes::Put<float>(out, -5.0f);   // timeRemaining: not loading
    SaveBytes::Put<float>(out, 0.0f);    // initialTime
    SaveBytes::PutBool(out, false);      // no order under way
    SaveBytes::PutBool(out, true);       // storage, one amount per fuel kind
    SaveBytes::Put<int32_t>(out, kFuelKinds);
    for (const int32_t amount : storage) SaveBytes::Put<int32_t>(out, amount);
    // No container areas without a harbor in the scene.
    SaveBytes::Put<int32_t>(out, 0);     // containerInsideValue
    return out;
}

std::vector<uint8_t> Porto::StaticGetDataToSave() {
    std::vector<uint8_t> out = currentSave.empty() ? DefaultRecord() : currentSave;
    const std::vector<uint8_t> ship = Navio::GetDataToSave();
    out.insert(out.end(), ship.begin(), ship.end());
    SaveBytes::Put<float>(out, globalShippingTimeInfo);
    return out;
}

int Porto::StaticLoadSavedData(const std::vector<uint8_t>& data, int index) {
    const int start = index;
    index += 3;                        // the three ship flags
    SaveBytes::Take<int32_t>(data, index);  // currentLevel: selects the container areas (none without a harbor)
    index += 3 * 4 + 2 * 4;
    if (SaveBytes::TakeBool(data, index)) {  // an order under way
        const int32_t n = SaveBytes::Take<int32_t>(data, index);
        for (int32_t i = 0; i < n; ++i) SaveBytes::Take<int32_t>(data, index);
    }
    if (SaveBytes::TakeBool(data, index)) {
        const int32_t n = SaveBytes::Take<int32_t>(data, index);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t amount = SaveBytes::Take<int32_t>(data, index);
            if (i < kFuelKinds) storage[static_cast<size_t>(i)] = amount;
        }
    }
    const int32_t m = SaveBytes::Take<int32_t>(data, index);
    for (int32_t i = 0; i < m; ++i) {
        SaveBytes::Take<int32_t>(data, index);
        SaveBytes::Take<int32_t>(data, index);
    }
    currentSave.assign(data.begin() + start, data.begin() + index);
    index = Navio::LoadSavedData(data, index);
    globalShippingTimeInfo = SaveBytes::Take<float>(data, index);
    return index;
}

std::vector<uint8_t> Porto::GetUpdate4SaveData() {
    std::vector<uint8_t> out;
    SaveBytes::Put<int32_t>(out, kFuelKinds);
    for (size_t k = 0; k < kFuelKinds; ++k) {
        SaveBytes::Put<int32_t>(out, pendingContainerRemove[k]);
        SaveBytes::Put<int32_t>(out, storage[k]);
    }
    return out;
}

int Porto::LoadUpdate4SaveData(const std::vector<uint8_t>& data, int index) {
    const int32_t n = SaveBytes::Take<int32_t>(data, index);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t pending = SaveBytes::Take<int32_t>(data, index);
        const int32_t stored = SaveBytes::Take<int32_t>(data, index);
        if (k < kFuelKinds) {
            pendingContainerRemove[static_cast<size_t>(k)] = pending;
            storage[static_cast<size_t>(k)] = stored;
        }
    }
    return index;
}
