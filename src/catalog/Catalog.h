// The catalog: every record of assets/Catalog/, one file per record, named after the record's asset name
// (assets/Catalog/Solar_Small.json is the record "Solar_Small"). Loaded once, on first use or by Load() at
// start, and kept for the process.
//
// Naming scheme: buildings `<EnergyType>_<BuildLevel>` ("Solar_Small", "Eolic_Big"); special records
// "Harbor", "OfflineBonus", "Heliporto", "Barragem"; "ElectricCentral"; upgrades `Upgrade_<EnergyType>`;
// research items `Research_...`.
//
// File format (JSON, comments allowed):
//   { "type": "SO_Build",                        // SO_Base, SO_Build, SO_Research or SO_Upgrade
//     "EN_Name": "...", "EN_Description": "...", "PT_Name": "...", "PT_Description": "...",
//     "ES_Name": "...", "ES_Description": "...",
//     "price": 1500, "currency": "Money", "Icon": "Icons/Solar", "UnlockLevel": 0,
//     // SO_Build:    "EnergyType": "Solar", "Level": "Small", "BuildTemplate": "Templates/Solar_Small" or null,
//     //              "map1": true, "map2": true
//     // SO_Research: "RewardType": "AutoRepair", "RewardBuild": "Solar_Small"
//     // SO_Upgrade:  "Upgrade": "Solar", "Percentage": 10
//   }
// Enumerations are written by member name. Every text, the price and the type-specific fields are
// required; currency (Money), Icon (none), UnlockLevel (0), BuildTemplate (none) and the map flags (true)
// may be left out. A broken file is reported with the file and the field:
//   assets/Catalog/Solar_Small.json: field "price": expected a number (found a string)
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/SO_Base.h"

class CatalogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Catalog {
public:
    // Reads every record under <asset root>/Catalog once (later calls return the first result). On errors
    // each is logged and false is returned; the records that did load stay usable.
    static bool Load();
    // The messages of the load ("file: field \"...\": ..."), empty when every file was sound.
    static const std::vector<std::string>& LoadErrors();

    // The record with that asset name, loading the catalog on first use; null when there is none
    // (Get logs an error, Find does not).
    static SO_Base* Get(std::string_view name);
    static SO_Base* Find(std::string_view name);
    template <class T>
    static T* GetAs(std::string_view name) {
        return dynamic_cast<T*>(Get(name));
    }
    // Every record, by asset name.
    static std::vector<SO_Base*> All();
    // Clears what changes at run time (the automatic-repair flags), for a fresh engine.
    static void ResetRunTimeFlags();

    // --- Reading (tests and tools) ---

    // Records read from one folder, by asset name, and the messages of the files that failed.
    struct Folder {
        std::map<std::string, std::unique_ptr<SO_Base>, std::less<>> records;
        std::vector<std::string> errors;
    };
    static Folder ReadFolder(const std::string& folder);

    // One record from its parsed file. fileName is used in messages; references to other records
    // (RewardBuild) are looked up through lookup. Throws CatalogError.
    using Lookup = std::function<SO_Base*(std::string_view name)>;
    static std::unique_ptr<SO_Base> ParseRecord(const nlohmann::json& file, std::string_view fileName,
                                                std::string assetName, const Lookup& lookup);
    // The same from the file's text (malformed JSON is reported with the line).
    static std::unique_ptr<SO_Base> ParseRecordText(std::string_view text, std::string_view fileName,
                                                    std::string assetName, const Lookup& lookup);

    // Enumeration members by name ("Solar" -> EnergyType::Solar); false when the name is unknown.
    static bool EnergyTypeFromName(std::string_view name, GameManager::EnergyType& out);
    static bool BuildLevelFromName(std::string_view name, GameManager::BuildLevel& out);
    static std::string EnergyTypeName(GameManager::EnergyType type);
    static std::string BuildLevelName(GameManager::BuildLevel level);
};
