/*
 * Chooses what stands for a catalog record on screen: its own image, or a skin glyph on a coloured
 * tile. Apply asks Picture first and turns to Glyph and TileColor when that returns null. Both
 * fallbacks decide in the same order: fragments of the asset name, then the energy type found by
 * KindOf, then a default. They are separate tables, so a new kind needs an entry in both to get a
 * matching glyph and colour.
 */
#include "catalog/CatalogIcons.h"

#include <string>

#include "catalog/SO_Base.h"
#include "platform/Resources.h"
#include "platform/Sprites.h"
#include "platform/ui/Image.h"
#include "ui/UiSkin.h"

namespace {

using ET = GameManager::EnergyType;

bool NameHas(const SO_Base& record, std::string_view part) { return record.name().find(part) != std::string::npos; }

// The energy type a record is about: a building's own, an upgrade's target, an automatic repair's building.
ET KindOf(const SO_Base& record) {
    if (const auto* b = dynamic_cast<const SO_Build*>(&record)) return b->EnergyType;
    if (const auto* u = dynamic_cast<const SO_Upgrade*>(&record)) return u->Upgrade;
    // Recurses into the rewarded record, so a research whose RewardBuild is a Solar building is
    // shown as Solar. Without a RewardBuild it falls through to None and gets the default look.
    if (const auto* r = dynamic_cast<const SO_Research*>(&record); r && r->RewardBuild) return KindOf(*r->RewardBuild);
    return ET::None;
}

}  // namespace

namespace CatalogIcons {

std::shared_ptr<const engine::Sprite> Picture(const SO_Base& record) {
    if (record.Icon.empty()) return nullptr;
    // Tested before Load, so an icon path without a file ends in the glyph fallback instead of a
    // failed load.
    if (!engine::Resources::ResolvePath(record.Icon, {".png"}, false)) return nullptr;
    return engine::Sprite::Load(record.Icon);
}

std::string_view Glyph(const SO_Base& record) {
    namespace P = UiSkinPaths;
    // Names are tested before kinds because a record such as an upgrade with Upgrade None has no
    // energy type to go by. The match is case-sensitive and the first hit wins.
    if (NameHas(record, "Barragem")) return P::KindDam;
    if (NameHas(record, "Heliporto")) return P::KindHeliport;
    if (NameHas(record, "Harbor")) return P::KindHarbor;
    if (NameHas(record, "OfflineBonus")) return P::KindClock;
    switch (KindOf(record)) {
        case ET::Solar: return P::KindSolar;
        case ET::Eolic: return P::KindEolic;
        case ET::Transformator: return P::KindTransformator;
        case ET::ElectricCentral: return P::KindElectricCentral;
        case ET::ResearchCenter: return P::KindResearchCenter;
        case ET::WaterWheel: return P::KindWaterWheel;
        case ET::Steam: return P::KindSteam;
        case ET::Nuclear: return P::KindNuclear;
        default: return P::Build;
    }
}

glm::vec4 TileColor(const SO_Base& record) {
    if (NameHas(record, "Barragem")) return {0.16f, 0.47f, 0.72f, 1.0f};
    if (NameHas(record, "Heliporto")) return {0.40f, 0.42f, 0.50f, 1.0f};
    if (NameHas(record, "Harbor")) return {0.13f, 0.36f, 0.55f, 1.0f};
    if (NameHas(record, "OfflineBonus")) return {0.45f, 0.33f, 0.62f, 1.0f};
    switch (KindOf(record)) {
        case ET::Solar: return {0.93f, 0.62f, 0.10f, 1.0f};
        case ET::Eolic: return {0.25f, 0.62f, 0.78f, 1.0f};
        case ET::Transformator: return {0.86f, 0.45f, 0.16f, 1.0f};
        case ET::ElectricCentral: return {0.55f, 0.35f, 0.28f, 1.0f};
        case ET::ResearchCenter: return {0.33f, 0.55f, 0.90f, 1.0f};
        case ET::WaterWheel: return {0.18f, 0.60f, 0.62f, 1.0f};
        case ET::Steam: return {0.78f, 0.27f, 0.20f, 1.0f};
        case ET::Nuclear: return {0.38f, 0.68f, 0.22f, 1.0f};
        default: return {0.35f, 0.40f, 0.48f, 1.0f};
    }
}

void Apply(const SO_Base& record, engine::Image* icon, engine::Image* tile) {
    UiSkin::Register();
    const std::shared_ptr<const engine::Sprite> picture = Picture(record);
    if (icon) {
        if (picture) icon->SetSprite(picture);
        else icon->SetSprite(Glyph(record));
        // Clears any tint left from earlier use, so the sprite shows in its own colours.
        icon->color = glm::vec4(1.0f);
    }
    if (tile) tile->color = picture ? glm::vec4(0.92f, 0.94f, 0.97f, 1.0f) : TileColor(record);
}

}  // namespace CatalogIcons
