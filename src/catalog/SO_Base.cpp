/*
 * Supplies the texts, icons, templates, prices and purchase effects of catalog records. Names and
 * descriptions start from the record's three languages; buildings and upgrades then append
 * sentences built from the present game figures, so the text can change as the game goes on.
 * Prices and purchases work on the shared GameManager state: an upgrade's price reads the level of
 * the same technology that its OnPurchase raises. The records keep no copy of these figures, so
 * callers should ask again after a purchase.
 */
#include "catalog/SO_Base.h"

#include <algorithm>
#include <cmath>

#include "core/GameManagerClasses.h"
#include "platform/Resources.h"
#include "platform/Sprites.h"
#include "settings/Localisation.h"

namespace {

// The cast to an unsigned index turns a negative type into a huge number, so one comparison covers
// both ends of the table. A type outside it counts as level 0, which leaves an upgrade at its base
// price.
int32_t UpgradeLevelOf(GameManager::EnergyType type) {
    const auto index = static_cast<size_t>(type);
    return index < GameManager::technologies.size() ? GameManager::technologies[index].GetUpgradeLevel() : 0;
}

// The production sentence of a building description, in the current language. value is the marked-up
// amount, plural "s" or empty.
std::string ProductionSentence(GameManager::EnergyType type, const std::string& value, const char* plural) {
    using ET = GameManager::EnergyType;
    // Made a std::string so that it can be joined into the sentences; "unit" becomes "units" or
    // stays as it is, and the same ending serves all three languages.
    const std::string p = plural;
    switch (type) {
        case ET::Transformator:
            return Localisation::Choose(" Suporta " + value + " unidade" + p + " de energia por segundo. ",
                                        " Supports " + value + " unit" + p + " of energy per second. ",
                                        " Soporta " + value + " unidade" + p + " de energía por segundo. ");
        case ET::ResearchCenter:
            return Localisation::Choose(" Produz " + value + " ponto" + p + " de pesquisa por segundo. ",
                                        " Produces " + value + " research point" + p + " per second. ",
                                        " Produce " + value + " punto" + p + " de investigación por segundo. ");
        case ET::ElectricCentral:
            return Localisation::Choose("Vende automaticamente " + value + " unidade" + p + " de energia por segundo.",
                                        "Automatically sells " + value + " unit" + p + " of energy per second.",
                                        "Vende automáticamente " + value + " unidade" + p + " de energía por segundo.");
        case ET::Eolic:
            return Localisation::Choose(
                " Produz " + value + " unidade" + p + " de energia por segundo com ventos a 50 KM/H. ",
                " Produces " + value + " unit" + p + " of energy per second with wind speed at 50 KM/H. ",
                " Produce " + value + " unidade" + p + " de energía por segundo con vientos a 50 KM/H. ");
        case ET::Nuclear:  // its dial takes 0 to 64 units a step
            return Localisation::Choose(
                " Produz " + value + " unidade" + p + " de energia por segundo por unidade de combustível por etapa. ",
                " Produces " + value + " unit" + p + " of energy per second for each unit of fuel a step. ",
                " Produce " + value + " unidade" + p + " de energía por segundo por unidad de combustible por paso. ");
        // Every type without a sentence of its own is described as a plain producer of energy, so
        // a new type that does something else needs its own case.
        default:
            return Localisation::Choose(" Produz " + value + " unidade" + p + " de energia por segundo. ",
                                        " Produces " + value + " unit" + p + " of energy per second. ",
                                        " Produce " + value + " unidade" + p + " de energía por segundo. ");
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// SO_Base

std::string SO_Base::GetName() const { return Localisation::Choose(PT_Name, EN_Name, ES_Name); }

// The record's text alone, which the longer descriptions use as their first part and fall back on
// when there is nothing to add.
std::string SO_Base::PlainDescription() const {
    return Localisation::Choose(PT_Description, EN_Description, ES_Description);
}

std::string SO_Base::GetDescription() const { return PlainDescription(); }

std::shared_ptr<const engine::Sprite> SO_Base::GetIcon() const { return engine::Sprite::Load(Icon); }

// ---------------------------------------------------------------------------------------------------
// SO_Build

engine::GameObject* SO_Build::GetBuildTemplate() const {
    // An empty path marks a record without a building, so nothing is loaded and callers must
    // expect null.
    if (BuildTemplate.empty()) return nullptr;
    return engine::Resources::LoadTemplate(BuildTemplate);
}

std::string SO_Build::GetDescription() const {
    using ET = GameManager::EnergyType;
    ET type = EnergyType;
    // A record without a template has no production to describe, except the ElectricCentral, which
    // gets its sentence either way.
    if (!HasBuildTemplate() && type != ET::ElectricCentral) return PlainDescription();
    if (type == ET::None) return PlainDescription();
    // The figure is for the record's own Level, not the level the player has reached.
    const float production = GameManager::GetProductionPerSecond(type, Level);
    const std::string value = "<color=red><b>" + GameManagerClasses::FormatCurrency(production) + "</b></color>";
    // Tests the raw amount, not the formatted text: exactly 1 gives "unit", while 0.5, 0 and 2
    // give "units".
    const char* plural = production == 1.0f ? "" : "s";
    return PlainDescription() + ProductionSentence(type, value, plural) +
           GameManagerClasses::GenerateCapacityDescription(type);
}

// ---------------------------------------------------------------------------------------------------
// SO_Research

void SO_Research::OnPurchase() {
    // Only these two rewards act at purchase; any other type falls to the default and changes
    // nothing here.
    switch (RewardType) {
        case ResearchReward::AutoRepair:
            GameManagerClasses::EnableAutoRepair(RewardBuild);
            break;
        case ResearchReward::IncrementLevel:
            // Level is raised before the refresh so that the interface is updated with the new
            // value.
            GameManager::Level += 1;
            GameManagerClasses::UpdateUI_Data();
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------------
// SO_Upgrade

std::string SO_Upgrade::GetDescription() const {
    // An upgrade tied to no technology has no capacity to report, so its text stays plain.
    if (Upgrade == GameManager::EnergyType::None) return PlainDescription();
    return PlainDescription() + " " + GameManagerClasses::GenerateCapacityDescription(Upgrade);
}

float SO_Upgrade::GetPrice(int32_t upgradeLevel) const {
    // The price doubles with each level: exactly a power of two (infinite once past the largest float).
    return upgradeLevel > 0 ? std::ldexp(price, std::min(upgradeLevel, 1024)) : price;
}

// The price at the technology's present level, so it goes up once that level does.
float SO_Upgrade::GetPrice() const { return GetPrice(UpgradeLevelOf(Upgrade)); }

void SO_Upgrade::OnPurchase() {
    const auto index = static_cast<size_t>(Upgrade);
    // None is refused by name as well, so the bounds check alone need not keep it out of the
    // table.
    if (Upgrade != GameManager::EnergyType::None && index < GameManager::technologies.size()) {
        GameManager::Technology& technology = GameManager::technologies[index];
        // The percentage becomes a factor: 25 gives 25 / 100 + 1 = 1.25. The cast comes before the
        // division so that whole-number division cannot drop the fraction.
        technology.SetPercentage(static_cast<float>(Percentage) / 100.0f + 1.0f);
        technology.Upgrade();
    }
    // Runs even when no technology was changed, so the interface is refreshed after every upgrade
    // purchase.
    GameManagerClasses::UpdateUI_Data();
}
