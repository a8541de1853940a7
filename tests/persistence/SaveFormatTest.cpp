// The save file's bytes themselves: where each value of a small game stands in the file, and a file
// written by an earlier build, kept under tests/data/saves, still loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "catalog/SO_Base.h"
#include "core/GameManager.h"
#include "energy/GenericEnergyTechnology.h"
#include "persistence/SaveBlocks.h"
#include "persistence/SaveBytes.h"
#include "persistence/SaveContext.h"
#include "persistence/SaveFields.h"
#include "persistence/SaveFile.h"
#include "persistence/SaveGameManager.h"
#include "persistence/SaveTable.h"
#include "platform/SceneServices.h"
#include "world/DayManager.h"
#include "support/Files.h"
#include "support/Scenario.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testfiles::ReadBytes;

// Reads values at file offsets, each checked against what the layout puts there.
struct At {
    const std::vector<uint8_t>& file;
    int32_t Int(int at) const { return SaveBytes::Take<int32_t>(file, at); }
    uint32_t UInt(int at) const { return SaveBytes::Take<uint32_t>(file, at); }
    float Float(int at) const { return SaveBytes::Take<float>(file, at); }
    uint8_t Byte(int at) const { return file.at(static_cast<size_t>(at)); }
    uint64_t Kind(int at) const { return SaveBytes::Take<uint64_t>(file, at) >> 62; }
};

}  // namespace

class SaveFormatTest : public Scenario {
protected:
    fs::path SaveFilePath() const { return Folder() / "data" / "savegame.data"; }

    // Both centrals, a transformer (2), a solar panel (3) and a research center (4); the panel feeds the
    // transformer, the transformer the island's central.
    void SmallGame() {
        Run("spawn Transformator_Small");
        Run("spawn Solar_Small");
        Run("spawn ResearchCenter_Small");
        Run("link 3 2");
        Run("link 2 0");
        Run("set money 43210");
        Ticks(2);
        Run("seconds 6");
    }
};

TEST_F(SaveFormatTest, TheBytesOfASmallGameStandWhereTheLayoutPutsThem) {
    ASSERT_TRUE(Boot());
    SmallGame();
    Run("save");
    const std::vector<uint8_t> f = ReadBytes(SaveFilePath());
    const At a{f};
    const SaveFile parsed = ParseSaveFile(f, SaveGameManager::CurrentSchema(SaveGameManager::BuildingItems()));
    ASSERT_EQ(a.Int(0), static_cast<int32_t>(f.size()) - 4) << "the payload length";

    // Buildings: -1 central (49), -2 central (49), transformer (45), panel (49), research center (32).
    const int tagTransformer = parsed.buildings.at(2).tag, tagPanel = parsed.buildings.at(3).tag,
              tagResearch = parsed.buildings.at(4).tag;
    EXPECT_EQ(a.Int(4), 2 * (4 + 49) + (4 + 45) + (4 + 49) + (4 + 32));
    EXPECT_EQ(a.Int(8), -1);
    EXPECT_EQ(a.Int(12), 1) << "builtMapIndex";
    EXPECT_EQ(a.Kind(16), 1u) << "the build date is universal time";
    EXPECT_EQ(a.Float(24), 232.0f) << "position x";
    EXPECT_EQ(a.Float(28), 4.0f);
    EXPECT_EQ(a.Float(32), 222.0f);
    EXPECT_EQ(a.Float(36), 20.0f) << "heading";
    EXPECT_GT(a.Float(40), 0.0f) << "TotalEnergyReceived";
    EXPECT_EQ(a.Float(48), 100.0f) << "Health";
    EXPECT_EQ(a.Byte(56), 0) << "AutoRepairEnabled";
    EXPECT_GT(a.Float(57), 0.0f) << "TotalEnergySold";
    EXPECT_EQ(a.Int(61), -2);
    EXPECT_EQ(a.Int(65), 2);
    EXPECT_EQ(a.Float(77), 330.0f);
    EXPECT_EQ(a.Float(89), 200.0f);
    EXPECT_EQ(a.Int(114), tagTransformer);
    EXPECT_EQ(a.Int(118), 1);
    EXPECT_EQ(a.Float(130), 232.0f);
    EXPECT_LT(a.Float(154), 100.0f) << "the transformer took wear";
    EXPECT_EQ(a.Int(163), tagPanel);
    EXPECT_GT(a.Float(163 + 4 + 45), 0.0f) << "TotalEnergyProduced";
    EXPECT_EQ(a.Int(216), tagResearch);
    EXPECT_EQ(a.Float(220 + 12), 222.0f);
    EXPECT_GT(a.Float(220 + 28), 0.0f) << "totalProduction";

    // Cables: next number 2, cables 0 and 1 with their points.
    int at = 252;
    const int cablesEnd = at + 4 + a.Int(at);
    EXPECT_EQ(a.UInt(at + 4), 2u);
    at += 8;
    for (uint32_t number : {0u, 1u}) {
        EXPECT_EQ(a.UInt(at), number);
        const int32_t n = a.Int(at + 4);
        EXPECT_GE(n, 2);
        at += 8 + 12 * n;
    }
    ASSERT_EQ(at, cablesEnd);

    // Connections: each energy node's position, then its ports (the research center has none).
    EXPECT_EQ(a.Int(at), (4 + 1 + 16 + 5 * 4 + 1) + (4 + 1 + 6 * 4 + 1) + (4 + 1 + 16 + 4 + 1 + 16 + 4) + (4 + 1 + 1 + 16));
    at += 4;
    EXPECT_EQ(a.Int(at), 0) << "the island's central";
    EXPECT_EQ(a.Byte(at + 4), 1) << "has inputs";
    EXPECT_EQ(a.Int(at + 5), 0) << "slot 0";
    EXPECT_EQ(a.Int(at + 9), 2) << "the transformer's position";
    EXPECT_EQ(a.UInt(at + 13), 1u) << "cable 1";
    EXPECT_EQ(a.Float(at + 17), 1.0f) << "plug scale";
    EXPECT_EQ(a.Int(at + 21), -1) << "slot 1 empty";
    EXPECT_EQ(a.Byte(at + 41), 0) << "no outputs";
    at += 42 + 30;
    EXPECT_EQ(a.Int(at), 2);
    EXPECT_EQ(a.Int(at + 9), 3) << "the panel on the transformer's input 0";
    EXPECT_EQ(a.Int(at + 26 + 4), 0) << "the central on its output 0";
    at += 46;
    EXPECT_EQ(a.Int(at), 3);
    EXPECT_EQ(a.Byte(at + 4), 0) << "the panel has no inputs";
    EXPECT_EQ(a.Int(at + 6 + 4), 2);
    at += 22;

    // Clearing: map 1's head and four free slots, a standing flag for each of the island's trees and
    // rocks (all standing), no map 2.
    EXPECT_EQ(a.Float(at + 8), 1.0f);
    EXPECT_EQ(a.Int(at + 16), -1) << "a free clearing slot";
    EXPECT_EQ(a.Float(at + 16 + 5), -1.0f);
    const json island = State()["clearing"]["map1"];
    const int scenery = island["trees"]["standing"].get<int>() + island["rocks"]["standing"].get<int>();
    ASSERT_GT(scenery, 0);
    ASSERT_EQ(a.Int(at + 68), scenery);
    for (int i = 0; i < scenery; ++i) EXPECT_EQ(a.Byte(at + 72 + i), 1) << "standing flag " << i;
    EXPECT_EQ(a.Byte(at + 72 + scenery), 0);
    at += 73 + scenery;
    // Technologies, automatic-repair flags, economy.
    EXPECT_EQ(a.Int(at), 9);
    EXPECT_EQ(a.Float(at + 4), 1.0f) << "Solar's percentage";
    at += 4 + 9 * 8;
    const int32_t k = a.Int(at);
    EXPECT_EQ(k, static_cast<int32_t>(SaveGameManager::BuildingItems().size()));
    at += 4 + k;
    EXPECT_GT(a.Float(at), 43210.0f) << "money";
    EXPECT_GT(a.Float(at + 4), 0.0f) << "research";
    EXPECT_EQ(a.Int(at + 8), 0) << "level";
    at += 12;
    // The day record.
    EXPECT_EQ(parsed.Find("day")->offset + 4, at);
    EXPECT_EQ(a.Byte(at + 1), 1) << "_dia";
    EXPECT_GE(a.Float(at + 2), 360.0f) << "horario";
    at += 46;
    // The harbor block: the harbor record (level 1, storage of four kinds), the ship record, the time.
    EXPECT_EQ(a.Int(at + 3), 1) << "currentLevel";
    EXPECT_EQ(a.Byte(at + 27), 0) << "no order";
    EXPECT_EQ(a.Byte(at + 28), 1) << "storage";
    EXPECT_EQ(a.Int(at + 29), 4);
    EXPECT_EQ(a.Int(at + 15), 1) << "loadedPathLevel";
    EXPECT_EQ(a.Float(at + 19), -5.0f) << "timeRemaining: not loading";
    // The level's container areas, each with an empty stack, then the contents.
    const int areas = SaveGameManager::ContentLengths().harborAreas[0];
    ASSERT_GT(areas, 0);
    for (int i = 0; i < areas; ++i) {
        EXPECT_EQ(a.Byte(at + 49 + 5 * i), 1) << "area " << i << " has its stack";
        EXPECT_EQ(a.Int(at + 50 + 5 * i), 0) << "area " << i << " is empty";
    }
    EXPECT_EQ(a.Int(at + 49 + 5 * areas), 0) << "no contents";
    at += 53 + 5 * areas;
    EXPECT_EQ(a.Byte(at), 0) << "no cargo";
    EXPECT_EQ(a.Int(at + 7), -1) << "currentPathProgress";
    EXPECT_EQ(a.Int(at + 11), -1) << "currentPathIndex";
    EXPECT_EQ(a.Float(at + 39), -1.0f) << "nothing due at the harbor";
    at += 39 + 4;
    // The land plots: a flag per plot of each map, none bought.
    const SaveSchema lengths = SaveGameManager::ContentLengths();
    ASSERT_GT(lengths.landPlots1, 0);
    ASSERT_GT(lengths.landPlots2, 0);
    for (int i = 0; i < lengths.landPlots1 + lengths.landPlots2; ++i) EXPECT_EQ(a.Byte(at + i), 0) << "plot flag " << i;
    at += lengths.landPlots1 + lengths.landPlots2;
    // The river (21), the fuel stock, total research, the offline record, the outflow.
    EXPECT_EQ(parsed.Find("river")->offset + 4, at);
    EXPECT_EQ(a.Float(at), 1.0f) << "vazaoBarragem";
    EXPECT_EQ(a.Float(at + 4), 50.0f) << "fillController: no division by zero once the river runs";
    EXPECT_EQ(a.Int(at + 16), -1) << "lvlBarragem";
    at += 21;
    EXPECT_EQ(a.Int(at), 4);
    at += 4 + 4 * 8;
    EXPECT_GT(a.Float(at), 0.0f) << "totalResearch";
    EXPECT_EQ(a.Kind(at + 4), 1u) << "lastOnlineTime";
    EXPECT_EQ(a.Float(at + 4 + 20), 30.0f) << "maxMinutes";
    EXPECT_EQ(a.Float(at + 4 + 24), 0.0f) << "the dam's outflow slider starts open, as the river's outflow does";
    at += 4 + 24 + 4;
    EXPECT_EQ(a.Int(at), 1) << "the map the game was saved on";
    at += 4;
    EXPECT_EQ(at, static_cast<int>(f.size()));
}

// A file written by an earlier build (the small game above, saved by it): it loads, and saved again it
// holds the same buildings, cables and links.
TEST_F(SaveFormatTest, AFileOfAnEarlierBuildLoads) {
    const fs::path fixture = VOLTISLE_SOURCE_DIR "/tests/data/saves/v1.data";
    const std::vector<uint8_t> old = ReadBytes(fixture);
    ASSERT_FALSE(old.empty());
    fs::create_directories(SaveFilePath().parent_path());
    fs::copy_file(fixture, SaveFilePath());
    ASSERT_TRUE(Boot());
    const json s = State();
    EXPECT_EQ(s["saveLoad"], "loaded");
    ASSERT_EQ(s["buildings"].size(), 5u);
    EXPECT_EQ(s["money"], 43510.0);

    const SaveSchema schema = SaveGameManager::CurrentSchema(SaveGameManager::BuildingItems());
    const json before = ParseSaveFile(old, schema).ToJson();
    Run("save");
    const json after = ParseSaveFile(ReadBytes(SaveFilePath()), schema).ToJson();
    for (const char* part : {"cables", "connections", "technologies"}) EXPECT_EQ(before[part], after[part]) << part;
    // That build wrote the river's outflow and time scale as 0 (its level model would divide by zero): they
    // come back as the river's first values, the rest as it was.
    json river = before["river"];
    river["vazaoBarragem"] = 1.0;
    river["fillController"] = 50.0;
    EXPECT_EQ(river, after["river"]);
    // The harbor keeps every value but two the reader mends: with no order nothing is due (-1), and the
    // paths are those of the harbor's level; saved again it holds its level's container areas (empty).
    json harbor = before["harbor"];
    harbor["globalShippingTimeInfo"] = -1.0;
    harbor["harbor"]["loadedPathLevel"] = 1;
    harbor["harbor"]["containerAreas"] = json::array();
    for (int i = 0; i < schema.harborAreas[0]; ++i) harbor["harbor"]["containerAreas"].push_back({{"containers", {{"textures", json::array()}}}});
    EXPECT_EQ(harbor, after["harbor"]);
    // The clearing's counts and slots are kept; the island's trees and rocks (none in that build's file)
    // all stand.
    EXPECT_EQ(before["clearing"]["map1"]["head"], after["clearing"]["map1"]["head"]);
    EXPECT_EQ(before["clearing"]["map1"]["removing"], after["clearing"]["map1"]["removing"]);
    EXPECT_EQ(before["clearing"]["map2"], after["clearing"]["map2"]);
    EXPECT_TRUE(before["clearing"]["map1"]["standing"].empty());
    ASSERT_FALSE(after["clearing"]["map1"]["standing"].empty());
    for (const json& standing : after["clearing"]["map1"]["standing"]) EXPECT_TRUE(standing.get<bool>());
    // The building list has grown since at its end: the old flags keep their places, the new ones are off.
    ASSERT_GE(after["autoRepair"].size(), before["autoRepair"].size());
    for (size_t k = 0; k < after["autoRepair"].size(); ++k)
        EXPECT_EQ(after["autoRepair"][k], k < before["autoRepair"].size() ? before["autoRepair"][k] : json(false)) << k;
    ASSERT_EQ(before["buildings"].size(), after["buildings"].size());
    for (size_t i = 0; i < before["buildings"].size(); ++i) {
        json b = before["buildings"][i], c = after["buildings"][i];
        EXPECT_EQ(b["tag"], c["tag"]);
        EXPECT_EQ(b["record"]["buildDate"], c["record"]["buildDate"]) << "the build date is kept";
        EXPECT_EQ(b["record"]["position"], c["record"]["position"]);
    }
    // The links carry energy: the network sells at the next tick.
    const float sold = s["buildings"][0]["totalEnergySold"];
    Ticks(1);
    EXPECT_GT(State()["buildings"][0]["totalEnergySold"].get<float>(), sold);
}

// A building the file leaves out (the valley's heliport) stands before two linked ones: the links are
// written as positions among the buildings written, and come back on the right buildings.
TEST_F(SaveFormatTest, ALinkAfterABuildingLeftOutComesBackOnTheRightBuilding) {
    ASSERT_TRUE(Boot());
    Run("spawn Heliporto");            // 2, moved to the valley: not in the file
    Run("spawn Transformator_Small");  // 3
    Run("spawn Solar_Small");          // 4
    GameManager::GameBuildings[2]->builtMapIndex = 2;
    Run("link 4 3");
    Run("link 3 0");
    Run("save");
    engine::Engine::Reset();
    ASSERT_TRUE(Boot());
    const json s = State();
    EXPECT_EQ(s["saveLoad"], "loaded");
    ASSERT_EQ(s["buildings"].size(), 4u);
    EXPECT_EQ(s["buildings"][0]["inputs"][0], 2) << "the central's input holds the transformer";
    EXPECT_EQ(s["buildings"][2]["class"], "GenericEnergyTechnology");
    EXPECT_EQ(s["buildings"][2]["inputs"][0], 3) << "the transformer's input holds the panel";
    EXPECT_EQ(s["buildings"][2]["outputs"][0], 0);
    EXPECT_EQ(s["buildings"][3]["outputs"][0], 2);
}

// Every record kind of the catalog's buildings and of the scene: a fresh building's record reads
// completely as its kind, and read into another fresh one gives the same bytes again.
TEST_F(SaveFormatTest, EveryRecordKindRoundTrips) {
    ASSERT_TRUE(Boot());
    const std::vector<SO_Base*>& items = SaveGameManager::BuildingItems();
    const SaveSchema schema = SaveGameManager::CurrentSchema(items);
    std::map<SaveRecordKind, engine::GameObject*> templates;
    for (size_t i = 0; i < items.size(); ++i) {
        const auto* record = dynamic_cast<const SO_Build*>(items[i]);
        if (schema.items[i].kind != SaveRecordKind::None && record) templates.emplace(schema.items[i].kind, record->GetBuildTemplate());
    }
    for (const engine::Ref<PObject_Base>& b : GameManager::GameBuildings)
        if (b->SaveKind() != SaveRecordKind::None) templates.emplace(b->SaveKind(), b->gameObject());
    for (const SaveRecordKind k : {SaveRecordKind::Base, SaveRecordKind::Node, SaveRecordKind::Producer,
                                   SaveRecordKind::Central, SaveRecordKind::Research, SaveRecordKind::Dam,
                                   SaveRecordKind::Furnace, SaveRecordKind::Nuclear, SaveRecordKind::WaterWheel})
        EXPECT_TRUE(templates.count(k)) << SaveRecordKindName(k) << " is in neither the catalog nor the scene";

    for (const auto& [kind, model] : templates) {
        SCOPED_TRACE(SaveRecordKindName(kind));
        auto* saved = engine::Instantiate(model, nullptr)->GetComponent<PObject_Base>();
        auto* loaded = engine::Instantiate(model, nullptr)->GetComponent<PObject_Base>();
        ASSERT_TRUE(saved && loaded);
        EXPECT_EQ(saved->SaveKind(), kind);
        saved->builtMapIndex = 2;
        saved->buildDate = {2026, 2, 1, 13, 14, 15, 0, 60};
        saved->transform().SetPosition({12.5f, 3.0f, -40.25f});
        saved->transform().SetEulerAngles({0.0f, 75.0f, 0.0f});
        if (auto* node = dynamic_cast<GenericEnergyTechnology*>(saved)) {
            node->Health = 42.5f;
            node->TotalEnergySent = 7.0f;
            node->AutoRepairEnabled = true;
        }
        const std::vector<uint8_t> bytes = saved->GetDataToSave();
        nlohmann::json fields;
        const int end = SaveBlocks::WithRecordClass(
            kind, [&]<class C>() { return SaveFields::Check<C>(bytes, 0, schema, &fields); });
        EXPECT_EQ(end, static_cast<int>(bytes.size()));
        EXPECT_EQ(fields["builtMapIndex"], 2);
        EXPECT_EQ(loaded->LoadSavedData(bytes, 0), static_cast<int>(bytes.size()));
        EXPECT_EQ(loaded->GetDataToSave(), bytes);
        EXPECT_TRUE(loaded->loadSaveGame);
    }
}

// Content with harbor container areas and land plots: the file of the build before them (the fixture)
// reads with that build's lengths, and one with the new lengths reads with the content's; the reader
// says which layout it was.
TEST_F(SaveFormatTest, FilesOfBothLayoutsReadAndSayWhichTheyAre) {
    ASSERT_TRUE(Boot());
    SaveSchema content = SaveGameManager::CurrentSchema(SaveGameManager::BuildingItems());
    content.harborAreas = {1, 2, 3};
    content.landPlots1 = 3;
    content.landPlots2 = 2;
    content.containerTextures = 4;
    const SaveSchema schema = SaveSchema::FromJson(content.ToJson());  // as the inspector takes it

    const std::vector<uint8_t> old = ReadBytes(VOLTISLE_SOURCE_DIR "/tests/data/saves/v1.data");
    const SaveFile v1 = ParseSaveFile(old, schema);
    EXPECT_STREQ(v1.layout, "v1");
    EXPECT_EQ(v1.endOffset, v1.payloadSize);
    EXPECT_EQ(v1.ToJson()["layout"], "v1");
    EXPECT_EQ(v1.ToJson()["landPlots"]["purchasedTerrains"].size(), 0u);

    // The same game with the new lengths: the harbor at level 1 has one area holding a container of
    // texture 2, and the plots 0 and 2 of the island and 1 of the valley are bought.
    std::vector<uint8_t> now = old;
    const int river = v1.Find("river")->offset, areas = v1.Find("harbor")->offset + 49;
    const std::vector<uint8_t> plots{1, 0, 1, 0, 1}, area{1, 1, 0, 0, 0, 2, 0, 0, 0};
    now.insert(now.begin() + 4 + river, plots.begin(), plots.end());
    now.insert(now.begin() + 4 + areas, area.begin(), area.end());
    std::vector<uint8_t> length;
    SaveBytes::Put<int32_t>(length, static_cast<int32_t>(now.size() - 4));
    std::copy(length.begin(), length.end(), now.begin());
    const SaveFile current = ParseSaveFile(now, schema);
    EXPECT_STREQ(current.layout, "current");
    EXPECT_EQ(current.endOffset, current.payloadSize);
    const json j = current.ToJson();
    EXPECT_EQ(j["landPlots"]["purchasedTerrains"], json({true, false, true}));
    EXPECT_EQ(j["landPlots"]["purchasedTerrains1"], json({false, true}));
    EXPECT_EQ(j["harbor"]["harbor"]["containerAreas"][0]["containers"]["textures"], json({2}));
    for (const char* part : {"river", "fuelStock", "offline", "damOutflow", "money"}) EXPECT_EQ(j[part], v1.ToJson()[part]) << part;

    // A container of a texture the ship does not have is damage in either layout.
    now[static_cast<size_t>(4 + areas + 5)] = 9;
    EXPECT_THROW(ParseSaveFile(now, schema), SaveFileError);

    // A file with the plots and without the harbor's areas (builds whose content lengths missed them)
    // reads too, plots and all.
    std::vector<uint8_t> plotsOnly = old;
    plotsOnly.insert(plotsOnly.begin() + 4 + river, plots.begin(), plots.end());
    SaveBytes::Put<int32_t>(length = {}, static_cast<int32_t>(plotsOnly.size() - 4));
    std::copy(length.begin(), length.end(), plotsOnly.begin());
    const SaveFile v2 = ParseSaveFile(plotsOnly, schema);
    EXPECT_STREQ(v2.layout, "v2");
    EXPECT_EQ(v2.endOffset, v2.payloadSize);
    EXPECT_EQ(v2.ToJson()["landPlots"]["purchasedTerrains"], json({true, false, true}));
}

// Every block of the save table, as a fresh game holds it and with the content's lengths: it reads
// completely, read back it gives the same bytes, and the game takes it.
TEST_F(SaveFormatTest, EveryBlockOfTheTableRoundTrips) {
    ASSERT_TRUE(Boot());
    SaveSchema lengths = SaveGameManager::ContentLengths();
    lengths.harborAreas = {2, 2, 2};
    lengths.landPlots1 = 2;
    const SaveContext context{SaveGameManager::BuildingItems(), engine::SceneService<DayManager>::Get(), nullptr};
    SaveTable::ForEach([&](const auto& entry) {
        using R = typename std::decay_t<decltype(entry)>::Record;
        SCOPED_TRACE(entry.name);
        const std::vector<uint8_t> bytes = SaveFields::Write(R::Take(context), &lengths);
        EXPECT_EQ(SaveFields::Check<R>(bytes, 0, lengths), static_cast<int>(bytes.size()));
        R read{};
        EXPECT_EQ(SaveFields::ReadChecked(read, bytes, 0, &lengths), static_cast<int>(bytes.size()));
        EXPECT_EQ(SaveFields::Write(read, &lengths), bytes);
        read.Give(context);
        if (!entry.tail) {
            EXPECT_THROW(SaveFields::Check<R>(std::span(bytes).first(bytes.size() - 1), 0, lengths), SaveFileError);
        }
    });
}
