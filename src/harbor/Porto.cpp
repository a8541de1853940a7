#include "harbor/Porto.h"

std::array<int32_t, Porto::kFuelKinds> Porto::pendingContainerRemove{};
std::array<int32_t, Porto::kFuelKinds> Porto::storage{};
float Porto::globalShippingTimeInfo = -1.0f;  // nothing due
std::optional<Porto::HarborRecord> Porto::currentSave;

void Porto::ResetStatics() {
    pendingContainerRemove = {};
    storage = {};
    globalShippingTimeInfo = -1.0f;
    currentSave.reset();
}

Porto::HarborRecord Porto::DefaultRecord() {
    HarborRecord r;
    r.storage = Amounts{{storage.begin(), storage.end()}};
    return r;
}

Porto::SaveState Porto::SaveState::Take(const SaveContext&) {
    return {currentSave ? *currentSave : DefaultRecord(), Navio::SaveState::Take(), Porto::globalShippingTimeInfo};
}

void Porto::SaveState::Give(const SaveContext&) const {
    if (harbor.storage)
        for (size_t i = 0; i < harbor.storage->amounts.size() && i < kFuelKinds; ++i) storage[i] = harbor.storage->amounts[i];
    currentSave = harbor;
    ship.Give();
    Porto::globalShippingTimeInfo = globalShippingTimeInfo;
}

Porto::FuelStock Porto::FuelStock::Take(const SaveContext&) {
    FuelStock f;
    for (size_t k = 0; k < kFuelKinds; ++k) f.stock.push_back({pendingContainerRemove[k], Porto::storage[k]});
    return f;
}

void Porto::FuelStock::Give(const SaveContext&) const {
    for (size_t k = 0; k < stock.size() && k < kFuelKinds; ++k) {
        pendingContainerRemove[k] = stock[k].pendingContainerRemove;
        Porto::storage[k] = stock[k].storage;
    }
}
