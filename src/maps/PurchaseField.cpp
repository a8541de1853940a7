#include "maps/PurchaseField.h"

#include "persistence/SaveContext.h"

PurchaseField::SaveState PurchaseField::SaveState::Take(const SaveContext& c) {
    if (!c.plots) return {};
    return {c.plots->purchasedTerrains, c.plots->purchasedTerrains1};
}

void PurchaseField::SaveState::Give(const SaveContext& c) const {
    PurchaseField* plots = c.plots;
    if (!plots) return;
    const auto keep = [](std::vector<bool>& flags, const std::vector<bool>& read) {
        for (size_t i = 0; i < flags.size(); ++i) flags[i] = i < read.size() && read[i];
    };
    keep(plots->purchasedTerrains, purchasedTerrains);
    keep(plots->purchasedTerrains1, purchasedTerrains1);
    plots->CheckAlreadyPurchasedFields();
}
