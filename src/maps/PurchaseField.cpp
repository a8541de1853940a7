/*
 * Writes and reads the bought flags as one unbroken run, map 1's list first.
 */
#include "maps/PurchaseField.h"

#include "persistence/SaveBytes.h"

std::vector<uint8_t> PurchaseField::GetDataToSave() const {
    std::vector<uint8_t> out;
    for (const bool bought : purchasedTerrains) SaveBytes::PutBool(out, bought);
    for (const bool bought : purchasedTerrains1) SaveBytes::PutBool(out, bought);
    return out;
}

int PurchaseField::LoadSavedData(const std::vector<uint8_t>& data, int index) {
    // The current list sizes decide how many flags are read, so both lists need their saved sizes
    // beforehand.
    for (size_t i = 0; i < purchasedTerrains.size(); ++i) purchasedTerrains[i] = SaveBytes::TakeBool(data, index);
    for (size_t i = 0; i < purchasedTerrains1.size(); ++i) purchasedTerrains1[i] = SaveBytes::TakeBool(data, index);
    CheckAlreadyPurchasedFields();
    return index;
}
