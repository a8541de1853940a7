// Catalog records: everything the player can buy. A record carries its name and description in three
// languages, a price, an icon and the unlock level; building records name the building's type, level and
// template; upgrade records raise the production of one energy type; research records raise the unlock
// level or unlock automatic repair for one building record.
//
// Records are content (assets/Catalog/<Name>.json, read by Catalog) and live for the process; the only
// state that changes at run time is the automatic-repair flag of building records.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <memory>

#include "core/GameManager.h"

namespace engine {
class GameObject;
class Sprite;
}

// Base of every catalog record.
class SO_Base {
public:
    SO_Base() = default;
    SO_Base(const SO_Base&) = delete;
    SO_Base& operator=(const SO_Base&) = delete;
    virtual ~SO_Base() = default;

    // The record's asset name ("Solar_Small", "Harbor"): the build menu recognises special records by it.
    const std::string& name() const { return assetName; }
    void SetAssetName(std::string n) { assetName = std::move(n); }

    // The name and the description in the current language (Spanish, Portuguese, else English).
    virtual std::string GetName() const;
    virtual std::string GetDescription() const;
    // What a purchase does beyond paying (nothing for the base and for buildings).
    virtual void OnPurchase() {}
    virtual float GetPrice() const { return price; }

    // The plain description in the current language (no production lines).
    std::string PlainDescription() const;
    // The icon picture (null without one, or when the sprite is missing: logged by the sprite loader).
    std::shared_ptr<const engine::Sprite> GetIcon() const;

    std::string EN_Name, EN_Description;
    std::string PT_Name, PT_Description;
    std::string ES_Name, ES_Description;
    float price = 0.0f;
    GameManager::Currency currency = GameManager::Currency::Money;
    std::string Icon;  // sprite resource path ("Icons/Solar")
    int32_t UnlockLevel = 0;

private:
    std::string assetName;
};

// A building record. Every building record in memory is listed, so that the automatic-repair flags can be
// cleared before a save is applied.
class SO_Build : public SO_Base {
public:
    SO_Build() { Instances().push_back(this); }
    ~SO_Build() override { std::erase(Instances(), this); }

    // The description followed by the production sentence and the upgrade level of the type.
    std::string GetDescription() const override;

    bool GetAutoRepair() const { return AutoRepair; }
    void SetAutoRepair(bool enabled) { AutoRepair = enabled; }

    // The template to copy (a resource path under assets/, "Templates/Solar_Small"); empty for buildings
    // that are never bought (the electric central stands in each map's scene).
    bool HasBuildTemplate() const { return !BuildTemplate.empty(); }
    // The template tree, loaded once per engine run; null without a template or when it is missing (logged).
    engine::GameObject* GetBuildTemplate() const;

    // Every building record alive, in creation order.
    static const std::vector<SO_Build*>& All() { return Instances(); }

    GameManager::EnergyType EnergyType = GameManager::EnergyType::None;
    GameManager::BuildLevel Level = GameManager::BuildLevel::Small;
    std::string BuildTemplate;
    bool map2 = true;  // can be built on the valley
    bool map1 = true;  // can be built on the island

private:
    static std::vector<SO_Build*>& Instances() {
        static std::vector<SO_Build*> records;
        return records;
    }

    bool AutoRepair = false;
};

// A research record: raises the unlock level or unlocks automatic repair for one building record.
class SO_Research : public SO_Base {
public:
    enum class ResearchReward : int32_t { IncrementLevel = 0, AutoRepair = 1 };
    friend VI_ENUM_MEMBERS(ResearchReward, IncrementLevel, AutoRepair);

    void OnPurchase() override;

    ResearchReward RewardType = ResearchReward::IncrementLevel;
    SO_Base* RewardBuild = nullptr;  // for AutoRepair: the building record it unlocks
};

// An upgrade record: raises the production of one energy type by a percentage per level. Records with
// Upgrade = None (the harbor and offline-bonus upgrades) change no production.
class SO_Upgrade : public SO_Base {
public:
    std::string GetDescription() const override;
    // price doubled once per upgrade level already bought for Upgrade.
    float GetPrice() const override;
    // price doubled upgradeLevel times.
    float GetPrice(int32_t upgradeLevel) const;
    void OnPurchase() override;

    GameManager::EnergyType Upgrade = GameManager::EnergyType::None;
    int32_t Percentage = 0;  // production increase per level, in percent
};
