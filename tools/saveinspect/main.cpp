// voltisle-save: prints a save file as JSON and checks it, for players and for bug reports.
//
//   voltisle-save FILE                   the file as JSON (standard output); exit 0 when it reads
//                                        completely, 1 when it is damaged (what and where on standard error:
//                                        a structure that does not hold, or a value out of its range). Values
//                                        the game mends are listed on standard error and under "repairs".
//   voltisle-save --schema S.json FILE   the same with the content's lengths from S.json instead of the game's
//   voltisle-save --write-schema S.json  writes the game's content lengths (ports of every building
//                                        record, the scene's buildings) for use without the game's assets
//   voltisle-save --version              the game's version
//
// Without --schema the game's content is read (as the game finds it, or VOLTISLE_ASSETS): the build
// menu's records and the game scene's centrals give what the file does not store. The JSON's "layout"
// says which lengths the file was read with: "current" (the content's) or "v1" (those of the build before
// the harbor's container areas and the land plots). The harbor block carries a "summary" in words: the
// level, the stock and containers by fuel, the order and its phase, the ship's state and cargo.
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/GameBoot.h"
#include "app/Version.h"
#include "catalog/Catalog.h"
#include "core/GameManager.h"
#include "persistence/SaveFile.h"
#include "persistence/SaveGameManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Scenes.h"

namespace {

constexpr int kGameScene = 3;

int Usage() {
    std::cerr << "usage: voltisle-save [--schema SCHEMA.json] FILE\n"
                 "       voltisle-save --write-schema SCHEMA.json\n"
                 "       voltisle-save --version\n";
    return 2;
}

// What the game's content says about lengths the file does not store: the game scene as it starts.
std::optional<SaveSchema> GameSchema() {
    engine::Log::SetLevel(engine::LogLevel::Warning);
    RegisterGame();
    if (!Catalog::Load()) return std::nullopt;
    GameManager::CurrentMapIndex = 1;
    if (!engine::SceneManager::LoadScene(kGameScene, engine::LoadSceneMode::Additive).IsValid()) return std::nullopt;
    engine::Engine::Frame(1.0 / 60.0);
    GameManager::ListSceneBuildings();
    SaveSchema schema = SaveGameManager::CurrentSchema(SaveGameManager::BuildingItems());
    engine::Engine::Reset();
    return schema;
}

// The harbor block in words beside its fields: the level, the stock and the containers by fuel, the
// order and where it stands, the ship's state and cargo.
void SummariseHarbor(nlohmann::json& j) {
    using json = nlohmann::json;
    if (!j.contains("harbor") || !j["harbor"].is_object()) return;
    const json& block = j["harbor"];
    const json h = block.value("harbor", json::object()), ship = block.value("ship", json::object());
    static const char* kinds[] = {"coal", "oil", "natural gas", "nuclear"};
    auto byKind = [](const json& amounts) {
        json out = json::object();
        if (!amounts.is_array()) return out;
        for (size_t k = 0; k < amounts.size() && k < 4; ++k) out[kinds[k]] = amounts[k];
        return out;
    };
    json s = json::object();
    s["level"] = h.value("currentLevel", 0);
    if (h.contains("storage") && h["storage"].is_object()) s["stock"] = byKind(h["storage"].value("amounts", json()));
    if (j.contains("fuelStock") && j["fuelStock"].is_array()) {
        json pending = json::object();
        for (size_t k = 0; k < j["fuelStock"].size() && k < 4; ++k)
            pending[kinds[k]] = j["fuelStock"][k].value("pendingContainerRemove", 0);
        s["takenNotYetFromContainers"] = pending;
    }
    json containers = json::object();
    int standing = 0;
    for (const json& c : h.value("containerInsideValue", json::array())) {
        const int item = c.value("item", -1);
        if (item < 0 || item > 3) continue;
        containers[kinds[item]] = containers.value(kinds[item], 0) + 1;
        ++standing;
    }
    s["containersStanding"] = standing;
    s["containersByFuel"] = containers;
    const bool order = h.contains("shippingIncoming") && h["shippingIncoming"].is_object();
    s["order"] = order ? json{{"amounts", byKind(h["shippingIncoming"].value("amounts", json()))},
                              {"price", h.value("currentShippingPrice", 0)}}
                       : json(nullptr);
    const bool moving = ship.value("isMoving", false), toHarbor = ship.value("goingToHarbor", false);
    const double loading = h.value("timeRemaining", -5.0), due = block.value("globalShippingTimeInfo", -1.0);
    std::string phase = "no order";
    if (h.value("startedShipUnload", false)) phase = "unloading at the dock";
    else if (h.value("shipIsComing", false)) phase = moving ? "sailing to the harbor" : "at the dock";
    else if (order && loading > 0) phase = fmt::format("loading, {:.0f} s left", loading);
    else if (moving && !toHarbor) phase = "the ship is sailing away";
    s["phase"] = phase;
    s["dueInSeconds"] = due > 0 ? json(due) : json(nullptr);
    int cargo = 0;
    if (ship.contains("cargo") && ship["cargo"].is_object())
        for (const json& a : ship["cargo"].value("areas", json::array()))
            if (a.contains("containers") && a["containers"].is_object()) cargo += static_cast<int>(a["containers"].value("textures", json::array()).size());
    const char* where = moving ? (toHarbor ? "sailing to the harbor" : "sailing away") : (toHarbor ? "at the harbor" : "out of sight");
    s["ship"] = {{"state", where}, {"cargo", cargo},
                 {"path", moving ? fmt::format("{} path {}, point {}", toHarbor ? "to-harbor" : "from-harbor",
                                               ship.value("currentPathIndex", -1), ship.value("currentPathProgress", -1))
                                 : std::string("none")}};
    j["harbor"]["summary"] = s;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<std::string> schemaFile, writeSchema, saveFile;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--schema" && i + 1 < args.size()) schemaFile = args[++i];
        else if (args[i] == "--write-schema" && i + 1 < args.size()) writeSchema = args[++i];
        else if (args[i] == "-h" || args[i] == "--help") return Usage(), 0;
        else if (args[i] == "--version") return std::cout << "voltisle-save " << kVoltisleVersion << '\n', 0;
        else if (!saveFile && args[i].rfind("--", 0) != 0) saveFile = args[i];
        else return Usage();
    }
    if (!writeSchema && !saveFile) return Usage();

    SaveSchema schema;
    if (schemaFile) {
        std::ifstream in(*schemaFile);
        try {
            schema = SaveSchema::FromJson(nlohmann::json::parse(in));
        } catch (const std::exception& e) {
            std::cerr << fmt::format("voltisle-save: {}: not a schema: {}\n", *schemaFile, e.what());
            return 2;
        }
    } else {
        std::optional<SaveSchema> game = GameSchema();
        if (!game) {
            std::cerr << "voltisle-save: the game's content did not load (see above); pass --schema\n";
            return 2;
        }
        schema = *game;
    }
    if (writeSchema) {
        std::ofstream out(*writeSchema);
        out << schema.ToJson().dump(2) << '\n';
        if (!out) {
            std::cerr << fmt::format("voltisle-save: cannot write {}\n", *writeSchema);
            return 2;
        }
        if (!saveFile) return 0;
    }

    std::ifstream in(*saveFile, std::ios::binary);
    if (!in) {
        std::cerr << fmt::format("voltisle-save: cannot open {}\n", *saveFile);
        return 2;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        std::cout << "null\n";
        std::cerr << fmt::format("voltisle-save: {} is empty: the game starts a new game from it\n", *saveFile);
        return 0;
    }
    try {
        const SaveFile file = ParseSaveFile(bytes, schema);
        nlohmann::json shown = file.ToJson();
        SummariseHarbor(shown);
        std::cout << shown.dump(2) << '\n';
        for (const SaveFile::Repair& r : file.repairs)
            std::cerr << fmt::format("voltisle-save: {}: {} (payload offset {}): out of range, the game mends it\n",
                                     *saveFile, r.what, r.offset);
        std::cerr << fmt::format("voltisle-save: {}: {} bytes, {} buildings, {} cables: sound{}\n", *saveFile,
                                 bytes.size(), file.buildings.size(), file.cables.size(),
                                 file.repairs.empty() ? "" : fmt::format(", {} values mended", file.repairs.size()));
        return 0;
    } catch (const SaveFileError& e) {
        std::cerr << fmt::format("voltisle-save: {} is damaged: {}\n", *saveFile, e.what());
        return 1;
    }
}
